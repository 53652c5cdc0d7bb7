// Row and column names: per-index entry arrays and one hash table per kind,
// so that readers and hosts can find an index by name. Unnamed rows and
// columns get generated names (R%d / C%d) that are not in the tables.
#pragma once

#include "frame/model.hpp"

namespace vx {

struct name_entry {
  char* name;              // owned
  int index;               // row or column number
  name_entry* bucket_next; // next in the same hash bucket
  name_entry* list_next;   // next in insertion order
};

struct name_index {
  name_entry** buckets;
  int size;                // bucket count
  int base;                // 0 for rows, 1 for columns
  int last;                // base-1 + number of entries
  name_entry* head;        // insertion-ordered list
  name_entry* tail;
  int slots;               // entries in the model's per-index array that belongs to this table
};

// The ELF symbol hash of a name, bucket = hash % size.
unsigned name_hash(const char* name);
// Bucket count for a table asked to hold n names.
int name_table_size(int n);

name_index* name_table_create(int n, int base);
// New buckets for max(n, current size) names holding all entries of
// `table` in insertion order (n = 0 keeps the bucket count). False (old
// buckets kept) on failure.
bool name_table_rebuild(name_index* table, int n);
// Frees the table and every entry in it.
void name_table_free(name_index** table);
name_entry* name_find(const name_index* table, const char* name);
// Inserts a name for `index`; an existing equal name is returned unchanged
// and the slot stays empty (the new index keeps its generated name).
name_entry* name_insert(const char* name, int index, name_entry** entries, name_index* table);
// Removes an entry by name; unknown names are ignored.
void name_remove(const char* name, name_entry** entries, name_index* table);

// ---- model-level helpers used by the lifecycle and the building calls ----

// Creates both arrays and tables (capacity of the model) on first use.
bool names_init(model_rec* model);
// The lifecycle calls this when the row or column capacity grew: the
// table is rebuilt when smaller than capacity+1, the array resized with
// null entries. Does nothing while no names are in use.
bool names_grow(model_rec* model, bool is_row, int capacity);
// Follows an insert (delta > 0: opens empty slots at base, later indices
// move up) or a delete (delta < 0: removes the names of base..base-delta-1
// from the table, closes the gap and renumbers the rest). del_constraint and
// del_column call it for deletions; shift_rows/shift_columns need only call
// it for insertions before the end. No effect without names.
void names_shift(model_rec* model, bool is_row, int base, int delta);
// Frees arrays and tables (delete_lp) and clears names_in_use.
void names_free(model_rec* model);

// Lookups: row number / column number of a name, -1 when unknown.
int lookup_row(model_rec* model, const char* name);
int find_var(model_rec* model, const char* name, bool verbose);

// Stored name of row/column |index| or the generated one (lower case for a
// negative index). Generated names live in a thread-local buffer per kind,
// overwritten by the next generated name of that kind.
const char* row_name_of(model_rec* model, int index);
const char* col_name_of(model_rec* model, int index);

}  // namespace vx
