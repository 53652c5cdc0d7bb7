// Row, column and model names with their hash tables.
#include "model/names.hpp"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/guard.hpp"
#include "frame/report.hpp"
#include "model/store.hpp"
#include "prep/prep.hpp"

namespace vx {

namespace {

// Entries must stay in ascending order, because name_table_size returns the first one above the
// request. With its floor of 5000, the smallest size it hands out is 8629.
constexpr int kBucketCounts[] = {29,      229,     883,     1671,    2791,    4801,    8629,    10007,   15289,
                                 25303,   34843,   65269,   99709,   129403,  147673,  166669,  201403,  222163,
                                 242729,  261431,  303491,  320237,  402761,  501131,  602309,  701507,  800999,
                                 900551,  1000619, 1100837, 1200359, 1300021, 1400017, 1500007, 1750009, 2000003,
                                 2500009, 3000017, 4000037, 5000011, 6000011, 7000003, 8000009, 9000011, 9999991};

// Returns a malloc'd copy with its terminator, or null when the allocation fails. The caller owns
// it, and `s` must not be null.
char* copy_text(const char* s) {
  size_t n = std::strlen(s);
  char* p = static_cast<char*>(std::malloc(n + 1));
  if (p) std::memcpy(p, s, n + 1);
  return p;
}

// Pushes the entry at the front of its bucket chain and leaves the insertion list alone, so
// name_table_rebuild can call it while walking list_next.
void link_bucket(name_index* t, name_entry* e) {
  unsigned b = name_hash(e->name) % static_cast<unsigned>(t->size);
  e->bucket_next = t->buckets[b];
  t->buckets[b] = e;
}

// Resizes a per-index entry array to `slots` entries, new ones null.
bool resize_slots(model_rec* model, name_entry*** arr, name_index* t, int slots) {
  // The arrays never shrink. A null array still gets its first allocation here.
  if (slots <= t->slots && *arr) return true;
  void* p = std::realloc(*arr, sizeof(name_entry*) * static_cast<size_t>(slots));
  if (!p) {
    report(model, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(name_entry*) * slots));
    return false;
  }
  *arr = static_cast<name_entry**>(p);
  // t->slots still holds the old count at this point, so exactly the added tail is cleared. It
  // must be raised only after this loop.
  for (int i = t->slots; i < slots; ++i) (*arr)[i] = nullptr;
  t->slots = slots;
  return true;
}

// Index 3 with 'R' gives "R3" and -3 gives "r3". Widening to long long keeps the negation defined
// even for INT_MIN.
const char* generated_name(char* buf, size_t size, char upper, char lower, int index) {
  long long v = index;
  if (v < 0) std::snprintf(buf, size, "%c%lld", lower, -v);
  else std::snprintf(buf, size, "%c%lld", upper, v);
  return buf;
}

// A generated name lives here until the next generated row name on the same thread. Columns have
// their own buffer, so one row name and one column name can be held at once.
thread_local char row_name_buffer[24];
thread_local char col_name_buffer[24];

// Replaces the text of an entry and rebuilds its table in insertion order.
bool rename_entry(name_index* t, name_entry* e, const char* name) {
  // Copying before freeing leaves the old name in place when memory runs out.
  char* p = copy_text(name);
  if (!p) return false;
  std::free(e->name);
  e->name = p;
  // The bucket depends on the text, so a changed name has to be linked again. Passing 0 keeps the
  // table size.
  return name_table_rebuild(t, 0);
}

}  // namespace

// Each step shifts by four bits, adds the byte, then folds the top four bits into lower ones and
// clears them. The hash therefore stays below 2^28 and the next multiplication by 16 loses
// nothing. "R1" gives 82 * 16 + 49 = 1361.
unsigned name_hash(const char* name) {
  unsigned h = 0;
  for (const char* s = name; *s; ++s) {
    // The cast makes bytes above 127 count as negative on every platform, whatever the signedness
    // of plain char.
    int c = static_cast<signed char>(*s);
    h = h * 16 + static_cast<unsigned>(c);
    unsigned g = h & 0xF0000000u;
    if (g) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  return h;
}

int name_table_size(int n) {
  // A request of 100 is raised to 5000 and gets 8629; 9000 gets 10007. Requests past the last
  // entry get 9999991, which only makes the chains longer.
  int want = n > 5000 ? n : 5000;
  for (int s : kBucketCounts)
    if (s > want) return s;
  return 9999991;
}

// The zeroed table starts with an empty list and no slots; resize_slots sets the slot count later.
// Returns null on failure with nothing left allocated.
name_index* name_table_create(int n, int base) {
  auto* t = static_cast<name_index*>(std::calloc(1, sizeof(name_index)));
  if (!t) return nullptr;
  t->size = name_table_size(n);
  t->buckets = static_cast<name_entry**>(std::calloc(static_cast<size_t>(t->size), sizeof(name_entry*)));
  if (!t->buckets) {
    std::free(t);
    return nullptr;
  }
  t->base = base;
  // `last` equals base plus the number of entries minus 1, so each insertion or removal must
  // adjust it.
  t->last = base - 1;
  return t;
}

// Grows the buckets only when n exceeds the present size, otherwise relinks at the same size. The
// new array is obtained before the old one is freed, so a failure leaves the table as it was.
bool name_table_rebuild(name_index* t, int n) {
  int size = n > t->size ? name_table_size(n) : t->size;
  auto* b = static_cast<name_entry**>(std::calloc(static_cast<size_t>(size), sizeof(name_entry*)));
  if (!b) return false;
  std::free(t->buckets);
  t->buckets = b;
  t->size = size;
  // The insertion list reaches the entries without the old buckets, which are already freed.
  // link_bucket overwrites each bucket_next.
  for (name_entry* e = t->head; e; e = e->list_next) link_bucket(t, e);
  return true;
}

// The table owns its entries and their texts, and frees them through the insertion list. The
// per-index arrays only point at the entries, so those pointers are dead afterwards.
void name_table_free(name_index** table) {
  if (!table || !*table) return;
  name_entry* e = (*table)->head;
  while (e) {
    name_entry* next = e->list_next;
    std::free(e->name);
    std::free(e);
    e = next;
  }
  std::free((*table)->buckets);
  std::free(*table);
  *table = nullptr;
}

name_entry* name_find(const name_index* t, const char* name) {
  if (!t || !name) return nullptr;
  unsigned b = name_hash(name) % static_cast<unsigned>(t->size);
  for (name_entry* e = t->buckets[b]; e; e = e->bucket_next)
    if (std::strcmp(e->name, name) == 0) return e;
  return nullptr;
}

// A name already in the table yields its existing entry with its old index, and the slot for
// `index` is left null. Otherwise a new entry is linked into its bucket, the end of the insertion
// list and the slot. Null means out of memory.
name_entry* name_insert(const char* name, int index, name_entry** entries, name_index* t) {
  if (entries && index >= 0 && index < t->slots) entries[index] = nullptr;
  name_entry* e = name_find(t, name);
  if (e) return e;
  e = static_cast<name_entry*>(std::calloc(1, sizeof(name_entry)));
  if (!e) return nullptr;
  e->name = copy_text(name);
  if (!e->name) {
    std::free(e);
    return nullptr;
  }
  e->index = index;
  link_bucket(t, e);
  if (t->tail) t->tail->list_next = e;
  else t->head = e;
  t->tail = e;
  t->last++;
  if (entries && index >= 0 && index < t->slots) entries[index] = e;
  return e;
}

// An entry can be reached from its bucket, the insertion list and its slot, and must leave all
// three before it is freed. An unknown name changes nothing.
void name_remove(const char* name, name_entry** entries, name_index* t) {
  if (!t || !name) return;
  unsigned b = name_hash(name) % static_cast<unsigned>(t->size);
  name_entry* prev = nullptr;
  name_entry* e = t->buckets[b];
  while (e && std::strcmp(e->name, name) != 0) prev = e, e = e->bucket_next;
  if (!e) return;
  if (prev) prev->bucket_next = e->bucket_next;
  else t->buckets[b] = e->bucket_next;
  name_entry* lp = nullptr;
  // The list is singly linked, so finding the predecessor takes a walk from the head. names_shift
  // avoids repeating this for bulk deletes.
  for (name_entry* x = t->head; x && x != e; x = x->list_next) lp = x;
  if (lp) lp->list_next = e->list_next;
  else t->head = e->list_next;
  if (t->tail == e) t->tail = lp;
  // The slot is cleared only if it still points at this entry, so another entry placed there
  // survives.
  if (entries && e->index >= 0 && e->index < t->slots && entries[e->index] == e) entries[e->index] = nullptr;
  std::free(e->name);
  std::free(e);
  t->last--;
}

// ---- model level ----

bool names_init(model_rec* model) {
  // Names are set up on first use, and later calls return at once.
  if (model->names_in_use) return true;
  // The extra two slots cover index 0 and the index one past the capacity.
  int rslots = (model->row_capacity > model->n_rows ? model->row_capacity : model->n_rows) + 2;
  int cslots = (model->column_capacity > model->n_columns ? model->column_capacity : model->n_columns) + 2;
  model->row_name_index = name_table_create(rslots, 0);
  model->col_name_index = name_table_create(cslots, 1);
  if (!model->row_name_index || !model->col_name_index ||
      !resize_slots(model, &model->row_names, model->row_name_index, rslots) ||
      !resize_slots(model, &model->col_names, model->col_name_index, cslots)) {
    // Works on a half-built state too, since each table or array is either null or complete.
    names_free(model);
    report(model, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(name_index)));
    return false;
  }
  model->names_in_use = 1;
  return true;
}

bool names_grow(model_rec* model, bool is_row, int capacity) {
  // Nothing to grow yet: names_init will size everything from the capacities it finds.
  if (!model->names_in_use) return true;
  name_index* t = is_row ? model->row_name_index : model->col_name_index;
  name_entry*** arr = is_row ? &model->row_names : &model->col_names;
  // A failed rebuild keeps the old buckets, which still work with longer chains, so only the slot
  // growth decides the result.
  if (capacity + 1 > t->size) name_table_rebuild(t, capacity + 1);
  return resize_slots(model, arr, t, capacity + 2);
}

// Keeps slots and entry indices in step when rows or columns are inserted or deleted. Buckets
// depend only on the text, so moved names need no rehashing.
void names_shift(model_rec* model, bool is_row, int base, int delta) {
  if (!model->names_in_use || delta == 0) return;
  name_index* t = is_row ? model->row_name_index : model->col_name_index;
  name_entry*** parr = is_row ? &model->row_names : &model->col_names;
  if (base < 0) base = -base;
  if (delta > 0) {
    // Finds the highest named index, so the array grows only as far as names really move.
    int top = t->slots - 1;
    while (top >= 0 && !(*parr)[top]) --top;
    if (top + delta + 1 > t->slots && !resize_slots(model, parr, t, top + delta + 2)) return;
    // Read after resize_slots, because realloc may have moved the array.
    name_entry** a = *parr;
    // Runs downwards so that no slot is overwritten before it has moved. With base 3, delta 2 and
    // top 5, the moves are 5 to 7, 4 to 6, 3 to 5, leaving 3 and 4 unnamed.
    for (int k = top; k >= base; --k) {
      a[k + delta] = a[k];
      if (a[k + delta]) a[k + delta]->index = k + delta;
      a[k] = nullptr;
    }
    return;
  }
  int n = -delta;
  name_entry** a = *parr;
  // Unlink each name from its bucket, then walk the insertion list once for
  // all of them: a walk per name would make deleting many columns quadratic.
  constexpr int kGone = INT_MIN;
  int removed = 0;
  for (int k = base; k < base + n && k < t->slots; ++k) {
    name_entry* e = a[k];
    if (!e) continue;
    // Following the address of each link lets the first entry of a chain be unlinked like any
    // other.
    name_entry** link = &t->buckets[name_hash(e->name) % static_cast<unsigned>(t->size)];
    while (*link && *link != e) link = &(*link)->bucket_next;
    if (*link) *link = e->bucket_next;
    // The entry is still in the insertion list, so it is only marked here and freed in the walk
    // below. Real indices are not negative and cannot match the mark.
    e->index = kGone;
    a[k] = nullptr;
    ++removed;
  }
  if (removed > 0) {
    name_entry* prev = nullptr;
    for (name_entry* x = t->head; x;) {
      name_entry* next = x->list_next;
      if (x->index == kGone) {
        if (prev) prev->list_next = next;
        else t->head = next;
        if (t->tail == x) t->tail = prev;
        std::free(x->name);
        std::free(x);
      } else {
        // `prev` advances only over kept entries, so a run of deleted neighbours is bypassed
        // correctly.
        prev = x;
      }
      x = next;
    }
    t->last -= removed;
  }
  // Closes the gap upwards: with base 3 and n 2, slot 5 moves to 3 and 6 to 4. The last n slots
  // become null.
  for (int k = base; k < t->slots; ++k) {
    a[k] = k + n < t->slots ? a[k + n] : nullptr;
    if (a[k]) a[k]->index = k;
  }
}

// Leaves the model without names but reusable, since names_init can build everything again.
void names_free(model_rec* model) {
  name_table_free(&model->row_name_index);
  name_table_free(&model->col_name_index);
  std::free(model->row_names);
  std::free(model->col_names);
  model->row_names = nullptr;
  model->col_names = nullptr;
  model->names_in_use = 0;
}

// Finds only names that were set; a generated one such as "R3" gives -1. Row 0 is a valid result,
// so test for a negative value.
int lookup_row(model_rec* model, const char* name) {
  if (!model->names_in_use || !name) return -1;
  name_entry* e = name_find(model->row_name_index, name);
  return e ? e->index : -1;
}

int find_var(model_rec* model, const char* name, bool verbose) {
  name_entry* e = model->names_in_use && name ? name_find(model->col_name_index, name) : nullptr;
  if (!e) {
    if (verbose) report(model, 2, "find_var: Unknown variable name '%s'\n", name ? name : "");
    return -1;
  }
  return e->index;
}

// The name is looked up by magnitude, so -3 returns the name set for row 3, or "r3" if there is
// none. A set name's pointer belongs to its entry and ends with a rename or removal.
const char* row_name_of(model_rec* model, int index) {
  long long k = index < 0 ? -static_cast<long long>(index) : index;
  if (model->names_in_use && k < model->row_name_index->slots && model->row_names[k])
    return model->row_names[k]->name;
  return generated_name(row_name_buffer, sizeof row_name_buffer, 'R', 'r', index);
}

const char* col_name_of(model_rec* model, int index) {
  long long k = index < 0 ? -static_cast<long long>(index) : index;
  if (model->names_in_use && k < model->col_name_index->slots && model->col_names[k])
    return model->col_names[k]->name;
  return generated_name(col_name_buffer, sizeof col_name_buffer, 'C', 'c', index);
}

}  // namespace vx

using namespace vx;

namespace {

// A null name, as for the model name, takes the index's own name away: it
// shows its generated name again (an empty text would be written out as a
// name that no reader can take back).
bool drop_own_name(name_entry** entries, name_index* table, int index) {
  // Having no name to remove counts as success.
  if (!entries || !table || index >= table->slots || !entries[index]) return true;
  // Copied so that the search key does not belong to the entry that name_remove frees.
  std::string gone(entries[index]->name);
  name_remove(gone.c_str(), entries, table);
  return true;
}

}  // namespace

extern "C" {

VX_API vbool VX_CALL set_lp_name(model_rec* lp, const char* name) {
  VX_GUARD(lp, "set_lp_name", kNo, {
    if (!lp) return kNo;
    std::free(lp->model_name);
    lp->model_name = nullptr;
    if (name) {
      lp->model_name = copy_text(name);
      if (!lp->model_name) {
        report(lp, 1, "alloc of %d bytes failed\n", static_cast<int>(std::strlen(name) + 1));
        return kNo;
      }
    }
    return kYes;
  });
}

// A missing model is an argument error (null); a model without a name has
// the empty name.
VX_API const char* VX_CALL get_lp_name(model_rec* lp) {
  if (!lp) return nullptr;
  return lp->model_name ? lp->model_name : "";
}

// Row 0 is accepted, and row n_rows + 1 is first appended as an empty ROW_LE row, even when the
// name is null. A null name is handled before names_init, so clearing a name never creates the
// tables.
VX_API vbool VX_CALL set_row_name(model_rec* lp, int rownr, const char* new_name) {
  VX_GUARD(lp, "set_row_name", kNo, {
    if (!lp) return kNo;
    if (rownr < 0 || rownr > lp->n_rows + 1) {
      report(lp, 3, "set_row_name: Row %d out of range", rownr);
      return kNo;
    }
    if (rownr == lp->n_rows + 1 && !append_empty_row(lp, ROW_LE)) return kNo;
    if (!new_name) return drop_own_name(lp->row_names, lp->row_name_index, rownr) ? kYes : kNo;
    if (!names_init(lp)) return kNo;
    name_index* t = lp->row_name_index;
    if (rownr >= t->slots && !names_grow(lp, true, rownr)) return kNo;
    name_entry* e = lp->row_names[rownr];
    if (e ? rename_entry(t, e, new_name) : name_insert(new_name, rownr, lp->row_names, t) != nullptr) return kYes;
    report(lp, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(name_entry) + std::strlen(new_name) + 1));
    return kNo;
  });
}

// Same path as set_row_name, except that columns start at 1.
VX_API vbool VX_CALL set_col_name(model_rec* lp, int colnr, const char* new_name) {
  VX_GUARD(lp, "set_col_name", kNo, {
    if (!lp) return kNo;
    if (colnr < 1 || colnr > lp->n_columns + 1) {
      report(lp, 3, "set_col_name: Column %d out of range", colnr);
      return kNo;
    }
    if (colnr == lp->n_columns + 1 && !append_empty_columns(lp, colnr)) return kNo;
    if (!new_name) return drop_own_name(lp->col_names, lp->col_name_index, colnr) ? kYes : kNo;
    if (!names_init(lp)) return kNo;
    name_index* t = lp->col_name_index;
    if (colnr >= t->slots && !names_grow(lp, false, colnr)) return kNo;
    name_entry* e = lp->col_names[colnr];
    if (e ? rename_entry(t, e, new_name) : name_insert(new_name, colnr, lp->col_names, t) != nullptr) return kYes;
    report(lp, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(name_entry) + std::strlen(new_name) + 1));
    return kNo;
  });
}

// The row number is mapped through orig_row_of before the lookup, whereas get_origrow_name uses
// its number directly.
VX_API const char* VX_CALL get_row_name(model_rec* lp, int rownr) {
  VX_GUARD(lp, "get_row_name", static_cast<const char*>(nullptr), {
    if (!lp) return static_cast<const char*>(nullptr);
    if (rownr < 0 || rownr > lp->n_rows + 1) {
      report(lp, 3, "get_row_name: Row %d out of range", rownr);
      return static_cast<const char*>(nullptr);
    }
    return row_name_of(lp, orig_row_of(lp, rownr));
  });
}

VX_API const char* VX_CALL get_col_name(model_rec* lp, int colnr) {
  VX_GUARD(lp, "get_col_name", static_cast<const char*>(nullptr), {
    if (!lp) return static_cast<const char*>(nullptr);
    if (colnr < 1 || colnr > lp->n_columns + 1) {
      report(lp, 3, "get_col_name: Column %d out of range", colnr);
      return static_cast<const char*>(nullptr);
    }
    return col_name_of(lp, orig_col_of(lp, colnr));
  });
}

// Has no range check: a number without a set name gets a generated one, for example "r4" for -4.
VX_API const char* VX_CALL get_origrow_name(model_rec* lp, int rownr) {
  VX_GUARD(lp, "get_origrow_name", static_cast<const char*>(nullptr), {
    if (!lp) return static_cast<const char*>(nullptr); return row_name_of(lp, rownr); });
}

VX_API const char* VX_CALL get_origcol_name(model_rec* lp, int colnr) {
  VX_GUARD(lp, "get_origcol_name", static_cast<const char*>(nullptr), {
    if (!lp) return static_cast<const char*>(nullptr); return col_name_of(lp, colnr); });
}

// Returns -1 for an unknown name in both cases; find_var is called with verbose off, so a missing
// column is not reported.
VX_API int VX_CALL get_nameindex(model_rec* lp, const char* varname, vbool isrow) {
  VX_GUARD(lp, "get_nameindex", -1, {
    if (!lp) return -1; return isrow ? lookup_row(lp, varname) : find_var(lp, varname, false); });
}

}  // extern "C"
