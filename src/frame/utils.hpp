// Small shared pieces the engine relies on: tagged insertion sorts, heap
// sorts and a binary search over records, the per-model pool of reusable
// work vectors, the doubly linked index list, the run-length packed vector
// and the numeric rounding helpers whose exact rules the matrix, the search
// and presolve depend on.
#pragma once

#include <cstddef>

struct model_rec;

namespace vx {

// ---- sorting and searching ----

// Insertion sorts over keys[first .. first+count-1], ascending, moving the
// parallel array with the keys. Equal keys are never swapped; when two
// adjacent keys compare equal and `unique` is set the sort stops and returns
// the tag (value) at the lower of the two positions, else it returns 0.
// The parallel array may be null (then a duplicate returns 1).
int insertion_sort_real_tagged(int* tags, double* keys, int count, int first, bool unique);
int insertion_sort_int_tagged(int* tags, int* keys, int count, int first, bool unique);
double insertion_sort_int_real(double* values, int* keys, int count, int first, bool unique);

using compare_fn = int (*)(const void* a, const void* b);

// Heap sort of records of `size` bytes at positions first..first+count-1
// (positions count from 1 relative to base, i.e. record p is at
// base + p*size); ascending by compare, reversed when descending is set.
void heap_sort(void* base, int count, int first, int size, bool descending, compare_fn compare);
// The same, moving tags[p] with record p; with tags null it is heap_sort.
void heap_sort_tagged(void* base, int count, int first, int size, bool descending, compare_fn compare,
                      int* tags);

// Binary search over records at positions first..first+count-1, sorted so
// that compare(key, record) < 0 means the key belongs after the record.
// Returns the position of an equal record, else -p when the key belongs just
// before position p, or -p-1 when it belongs after position p (the last one);
// an empty range gives -1.
int search_sorted(const void* key, const void* base, int count, int first, int size, compare_fn compare);
int search_sorted_int(int key, const int* values, int count, int first);

int compare_chars(const void* a, const void* b);
int compare_ints(const void* a, const void* b);
int compare_reals_desc(const void* a, const void* b);

// ---- work-vector pool ----

struct work_vector_pool {
  model_rec* model;     // for reports
  int count, capacity;
  void** blocks;
  long long* sizes;     // byte size; negative = released, may be handed out again
};

work_vector_pool* create_work_vectors(model_rec* model);
// A block of at least count*elem_size bytes (elem_size 1, 4 or 8): a released
// block that is large enough is reused as it is (old contents stay),
// otherwise a fresh zero-filled block. Null on failure or a bad element size.
void* obtain_work_vector(work_vector_pool* pool, int count, int elem_size);
// False when the block is unknown or already released.
bool release_work_vector(work_vector_pool* pool, void* block, bool free_it);
void free_work_vectors(work_vector_pool** pool);

// Typed conveniences over the pool.
inline double* obtain_reals(work_vector_pool* pool, int count) {
  return static_cast<double*>(obtain_work_vector(pool, count, sizeof(double)));
}
inline int* obtain_ints(work_vector_pool* pool, int count) {
  return static_cast<int*>(obtain_work_vector(pool, count, sizeof(int)));
}

// ---- linked index list over 1..size ----

// links[0] first member, links[i] successor of i, links[size+i] predecessor
// of i, links[2*size+1] last member; 0 means none.
struct linked_list {
  int size;
  int count;
  int* links;
};

// Creates a list over 1..|n|. Without flags it starts empty; with flags
// (indices 1..|n|) n > 0 appends every i whose flag is zero, n < 0 every i
// whose flag is non-zero. Returns the member count or -1 (allocation).
int ll_create(int n, linked_list** list, const unsigned char* flags, model_rec* model = nullptr);
bool ll_free(linked_list** list);
bool ll_is_member(const linked_list* list, int i);
int ll_first(const linked_list* list);
int ll_last(const linked_list* list);
int ll_next(const linked_list* list, int i);
int ll_previous(const linked_list* list, int i);
bool ll_append(linked_list* list, int i);
bool ll_insert_after(linked_list* list, int after, int i);
bool ll_fill(linked_list* list);
bool ll_remove(linked_list* list, int i);
int ll_next_missing(const linked_list* list, int i);
int ll_first_missing(const linked_list* list);
int ll_last_missing(const linked_list* list);
int ll_count_missing(const linked_list* list);
linked_list* ll_clone(const linked_list* list);
int ll_compare(const linked_list* a, const linked_list* b);

// ---- run-length packed vector over 1..n ----

struct packed_vector {
  int size;        // n
  int run_count;
  int* starts;     // run_count+1 entries, starts[run_count] = n+1
  double* values;  // run_count entries
};

// Null when packing does not pay (more than n/2 run starts after the first)
// or on allocation failure; the caller then keeps its dense array.
packed_vector* pv_create(int n, const double* dense, int* work = nullptr);
// Allocates *dense (n+1 doubles) when null, then writes the runs over 1..n.
bool pv_unpack(const packed_vector* pv, double** dense);
bool pv_free(packed_vector** pv);

// ---- numeric helpers ----

void clear_small_values(double* values, int n, double eps);
double normalize_vector(double* values, int n);
double snap_to_integer(double x, double eps);
// The rounding every stored matrix value passes (eps = eps_value).
double round_to_precision(double x, double eps);
bool is_integral_value(const model_rec* model, double x);
bool is_fixed_variable(const model_rec* model, int index);

}  // namespace vx
