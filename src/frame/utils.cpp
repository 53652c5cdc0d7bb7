/*
 * Supplies the engine's shared low-level tools: sorting and searching in place, a pool of reusable
 * memory blocks, an index list held in a single array, run-length packing and tolerance-based
 * rounding. The sorts and searches take a first position and a count, and address record p
 * directly from the base pointer. Pool, list and packed vector are created on the heap and belong
 * to the caller until the matching free function releases them and nulls the caller's pointer. A
 * pool has to exist before blocks are drawn from it, and freeing it also ends the life of blocks
 * still in use.
 */
#include "frame/utils.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/model.hpp"
#include "frame/report.hpp"

namespace vx {

// ---- insertion sorts ----

namespace {

// Each key sinks from position i towards first by swaps with its left neighbour, so the part
// before i is sorted at each step. Keys 3,1,2 become 1,3,2 and then 1,2,3. A duplicate found with
// unique set ends the sort at once, leaving the later keys unsorted.
template <class K, class T>
T insertion_sort(T* tags, K* keys, int count, int first, bool unique, T dup_without_tags) {
  const int last = first + count - 1;
  for (int i = first + 1; i <= last; i++) {
    for (int j = i; j > first; j--) {
      if (keys[j - 1] < keys[j]) break;
      if (keys[j - 1] == keys[j]) {
        if (unique) return tags ? tags[j - 1] : dup_without_tags;
        break;
      }
      K k = keys[j];
      keys[j] = keys[j - 1];
      keys[j - 1] = k;
      if (tags) {
        T t = tags[j];
        tags[j] = tags[j - 1];
        tags[j - 1] = t;
      }
    }
  }
  return T(0);
}

}  // namespace

int insertion_sort_real_tagged(int* tags, double* keys, int count, int first, bool unique) {
  return insertion_sort<double, int>(tags, keys, count, first, unique, 1);
}

int insertion_sort_int_tagged(int* tags, int* keys, int count, int first, bool unique) {
  return insertion_sort<int, int>(tags, keys, count, first, unique, 1);
}

double insertion_sort_int_real(double* values, int* keys, int count, int first, bool unique) {
  return insertion_sort<int, double>(values, keys, count, first, unique, 1.0);
}

// ---- heap sort ----

void heap_sort_tagged(void* base, int count, int first, int size, bool descending, compare_fn compare,
                      int* tags) {
  if (count < 2 || size <= 0) return;
  // Work 1-based over the range: record k (1..count) is at position first-1+k.
  char* a = static_cast<char*>(base) + static_cast<std::ptrdiff_t>(first - 1) * size;
  int* t = tags ? tags + (first - 1) : nullptr;
  // Multiplying each comparison by -1 turns the max-heap into a min-heap, which yields descending
  // order.
  const int order = descending ? -1 : 1;
  char* saved = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  if (!saved) return;
  auto rec = [&](int k) { return a + static_cast<std::ptrdiff_t>(k) * size; };
  int saved_tag = 0;

  // Two phases share the loop. While left is above 1 it steps down and sifts each parent, building
  // the heap; with 5 records it starts at 3, so records 2 and 1 are sifted. After that the top
  // record, the largest so far, is swapped out to position right and the heap shrinks by one.
  int left = count / 2 + 1;
  int right = count;
  for (;;) {
    if (left > 1) {
      left--;
      std::memcpy(saved, rec(left), size);
      // The tag is saved and moved at the same points as its record; missing one of them would
      // break the pairing.
      if (t) saved_tag = t[left];
    } else {
      std::memcpy(saved, rec(right), size);
      std::memcpy(rec(right), rec(1), size);
      if (t) {
        saved_tag = t[right];
        t[right] = t[1];
      }
      if (--right == 1) {
        std::memcpy(rec(1), saved, size);
        if (t) t[1] = saved_tag;
        break;
      }
    }
    // Sift the saved record down from `left`.
    int i = left;
    // The children of record i are 2i and 2i+1, which holds only with 1-based numbering.
    int j = left + left;
    while (j <= right) {
      // The larger child is chosen, so moving it up keeps the parent no smaller than either child.
      // The j < right test keeps the second child inside the heap.
      if (j < right && order * compare(rec(j), rec(j + 1)) < 0) j++;
      if (order * compare(saved, rec(j)) < 0) {
        std::memcpy(rec(i), rec(j), size);
        if (t) t[i] = t[j];
        i = j;
        j += j;
      } else {
        break;
      }
    }
    std::memcpy(rec(i), saved, size);
    if (t) t[i] = saved_tag;
  }
  std::free(saved);
}

void heap_sort(void* base, int count, int first, int size, bool descending, compare_fn compare) {
  heap_sort_tagged(base, count, first, size, descending, compare, nullptr);
}

// ---- binary search ----

namespace {

// A negative cmp moves the search to higher positions. With 10,20,30 at positions 1 to 3, key 20
// gives 2, key 25 gives -3 and key 40 gives -4. Positions should start at 1, since the sign of 0
// cannot tell a match from an insertion point.
template <class Cmp>
int search_range(int count, int first, Cmp cmp) {
  if (count <= 0) return -1;
  int lo = first;
  int hi = first + count - 1;
  // Halving stops at five or fewer candidates, and the rest are scanned in order.
  while (hi - lo + 1 > 5) {
    int mid = lo + (hi - lo) / 2;
    int c = cmp(mid);
    if (c == 0) return mid;
    if (c < 0)
      lo = mid + 1;  // the key belongs after mid
    else
      hi = mid - 1;
  }
  for (int p = lo; p <= hi; p++) {
    int c = cmp(p);
    if (c == 0) return p;
    if (c > 0) return -p;
  }
  // This also holds after the range was cut from above: the key then belongs just before hi + 1,
  // and -hi - 1 is minus that position.
  return -hi - 1;
}

}  // namespace

int search_sorted(const void* key, const void* base, int count, int first, int size, compare_fn compare) {
  const char* a = static_cast<const char*>(base);
  return search_range(count, first,
                      [&](int p) { return compare(key, a + static_cast<std::ptrdiff_t>(p) * size); });
}

int search_sorted_int(int key, const int* values, int count, int first) {
  return search_range(count, first, [&](int p) { return values[p] < key ? -1 : (values[p] > key ? 1 : 0); });
}

// Bytes compare as unsigned, so 0x80 comes after 0x7f whatever the signedness of char.
int compare_chars(const void* a, const void* b) {
  unsigned char x = *static_cast<const unsigned char*>(a);
  unsigned char y = *static_cast<const unsigned char*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Comparing instead of subtracting avoids overflow for values far apart.
int compare_ints(const void* a, const void* b) {
  int x = *static_cast<const int*>(a);
  int y = *static_cast<const int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Gives -1 when the first value is the smaller, the same sign as compare_ints. heap_sort therefore
// sorts ascending with it unless descending is set, while search_sorted needs records in
// descending order to work with it.
int compare_reals_desc(const void* a, const void* b) {
  double x = *static_cast<const double*>(a);
  double y = *static_cast<const double*>(b);
  return y > x ? -1 : (y < x ? 1 : 0);
}

// ---- work-vector pool ----

work_vector_pool* create_work_vectors(model_rec* model) {
  // Zero-filling gives count and capacity 0 and null arrays, which the first realloc treats as a
  // plain allocation.
  auto* pool = static_cast<work_vector_pool*>(std::calloc(1, sizeof(work_vector_pool)));
  if (!pool) {
    report(model, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(work_vector_pool)));
    return nullptr;
  }
  pool->model = model;
  return pool;
}

void* obtain_work_vector(work_vector_pool* pool, int count, int elem_size) {
  if (!pool || (elem_size != 1 && elem_size != 4 && elem_size != 8)) return nullptr;
  // At least one element is requested, so a size is never 0 and its sign can always mark the block
  // as released.
  long long want = static_cast<long long>(count < 1 ? 1 : count) * elem_size;
  // The first released block that is large enough is taken, not the closest fit. Flipping the sign
  // back marks it as in use, with its full original size.
  for (int k = 0; k < pool->count; k++) {
    if (pool->sizes[k] < 0 && -pool->sizes[k] >= want) {
      pool->sizes[k] = -pool->sizes[k];
      return pool->blocks[k];
    }
  }
  if (pool->count == pool->capacity) {
    int cap = pool->capacity + 10;
    void** blocks = static_cast<void**>(std::realloc(pool->blocks, sizeof(void*) * cap));
    if (!blocks) {
      report(pool->model, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(void*) * cap));
      return nullptr;
    }
    // The moved array is stored before the second realloc can fail; capacity is raised only after
    // both have succeeded, so a failure leaves the pool usable at its old capacity.
    pool->blocks = blocks;
    long long* sizes = static_cast<long long*>(std::realloc(pool->sizes, sizeof(long long) * cap));
    if (!sizes) {
      report(pool->model, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(long long) * cap));
      return nullptr;
    }
    pool->sizes = sizes;
    pool->capacity = cap;
  }
  void* block = std::calloc(static_cast<size_t>(want), 1);
  if (!block) {
    report(pool->model, 1, "alloc of %d bytes failed\n", static_cast<int>(want));
    return nullptr;
  }
  pool->blocks[pool->count] = block;
  pool->sizes[pool->count] = want;
  pool->count++;
  return block;
}

bool release_work_vector(work_vector_pool* pool, void* block, bool free_it) {
  if (!pool || !block) return false;
  for (int k = 0; k < pool->count; k++) {
    if (pool->blocks[k] != block) continue;
    // A negative size means the block was already released, so a second release is refused.
    if (pool->sizes[k] < 0) return false;
    if (free_it) {
      std::free(block);
      pool->count--;
      // The last entry fills the gap, so the order of the pool's entries is not preserved.
      pool->blocks[k] = pool->blocks[pool->count];
      pool->sizes[k] = pool->sizes[pool->count];
    } else {
      pool->sizes[k] = -pool->sizes[k];
    }
    return true;
  }
  return false;
}

void free_work_vectors(work_vector_pool** pool) {
  if (!pool || !*pool) return;
  work_vector_pool* p = *pool;
  // Blocks still handed out are freed too, so no pointer obtained from the pool may be used
  // afterwards.
  for (int k = 0; k < p->count; k++) std::free(p->blocks[k]);
  std::free(p->blocks);
  std::free(p->sizes);
  std::free(p);
  *pool = nullptr;
}

// ---- linked list ----

int ll_create(int n, linked_list** list, const unsigned char* flags, model_rec* model) {
  if (!list) return -1;
  int size = n < 0 ? -n : n;
  *list = nullptr;
  auto* l = static_cast<linked_list*>(std::calloc(1, sizeof(linked_list)));
  if (!l) {
    report(model, 1, "alloc of %d bytes failed\n", static_cast<int>(sizeof(linked_list)));
    return -1;
  }
  // One array holds both directions and both ends. For size 5 it has 12 entries: 0 is the first
  // member, 1 to 5 the successors, 6 to 10 the predecessors and 11 the last member.
  l->links = static_cast<int*>(std::calloc(static_cast<size_t>(2) * size + 2, sizeof(int)));
  if (!l->links) {
    report(model, 1, "alloc of %d bytes failed\n", static_cast<int>((2 * size + 2) * sizeof(int)));
    std::free(l);
    return -1;
  }
  l->size = size;
  if (flags) {
    for (int i = 1; i <= size; i++) {
      bool take = n > 0 ? flags[i] == 0 : flags[i] != 0;
      if (take) ll_append(l, i);
    }
  }
  *list = l;
  return l->count;
}

bool ll_free(linked_list** list) {
  if (!list || !*list) return false;
  std::free((*list)->links);
  std::free(*list);
  *list = nullptr;
  return true;
}

bool ll_is_member(const linked_list* list, int i) {
  if (!list || i < 1 || i > list->size) return false;
  // A sole member has neither successor nor predecessor, so only the first-member entry reveals
  // it.
  return list->links[i] != 0 || list->links[list->size + i] != 0 || list->links[0] == i;
}

int ll_first(const linked_list* list) { return list->links[0]; }
int ll_last(const linked_list* list) { return list->links[2 * list->size + 1]; }

// Index 0 returns the first member, so a walk can start from 0 and end when 0 comes back.
int ll_next(const linked_list* list, int i) {
  if (i < 0 || i > list->size) return -1;
  return list->links[i];
}

// Index size + 1 returns the last member, which mirrors ll_next for a backward walk.
int ll_previous(const linked_list* list, int i) {
  if (i <= 0 || i > list->size + 1) return -1;
  return list->links[list->size + i];
}

bool ll_insert_after(linked_list* list, int after, int i) {
  // A member that is inserted again would close a cycle, so members are
  // refused as a whole, not only those with a successor.
  if (!list || i < 1 || i > list->size || ll_is_member(list, i)) return false;
  if (after != 0 && !ll_is_member(list, after)) return false;
  const int n = list->size;
  int* L = list->links;
  // The old successor must be read before L[after] is overwritten. Inserting 3 after 2 in the list
  // 2,4 of size 5 sets L[2]=3, L[8]=2, L[3]=4 and L[9]=3.
  int next = L[after];  // after == 0: the current first member
  L[after] = i;
  L[n + i] = after;
  L[i] = next;
  if (next == 0)
    L[2 * n + 1] = i;
  else
    L[n + next] = i;
  list->count++;
  return true;
}

bool ll_append(linked_list* list, int i) {
  if (!list) return false;
  // On an empty list the last member is 0, which makes this an insertion at the front.
  return ll_insert_after(list, ll_last(list), i);
}

bool ll_fill(linked_list* list) {
  if (!list || list->count != 0) return false;
  for (int i = 1; i <= list->size; i++) ll_append(list, i);
  return true;
}

bool ll_remove(linked_list* list, int i) {
  if (!list || i < 1 || i > list->size || !ll_is_member(list, i)) return false;
  const int n = list->size;
  int* L = list->links;
  int prev = L[n + i];
  int next = L[i];
  L[prev] = next;  // prev == 0 updates the first member
  if (next == 0)
    L[2 * n + 1] = prev;
  else
    L[n + next] = prev;
  // Both links are cleared because ll_is_member reads them. A loop that removes members must fetch
  // ll_next first, since afterwards it returns 0.
  L[i] = 0;
  L[n + i] = 0;
  list->count--;
  return true;
}

int ll_next_missing(const linked_list* list, int i) {
  for (int k = (i < 0 ? 0 : i) + 1; k <= list->size; k++)
    if (!ll_is_member(list, k)) return k;
  return 0;
}

// Walks the members alongside 1, 2, 3 and stops at the first mismatch, which requires the list to
// be in ascending order. Members 1,2,4 of size 5 give 3; a full list gives 0.
int ll_first_missing(const linked_list* list) {
  if (list->count == list->size) return 0;
  int k = 1;
  int p = ll_first(list);
  while (p == k && k <= list->size) {
    k++;
    p = ll_next(list, p);
  }
  return k;
}

// The same walk from the top end, again for ascending lists: members 2,4,5 of size 5 give 3.
int ll_last_missing(const linked_list* list) {
  if (list->count == list->size) return 0;
  int k = list->size;
  int p = ll_last(list);
  while (p == k && k >= 1) {
    k--;
    p = ll_previous(list, p);
  }
  return k;
}

int ll_count_missing(const linked_list* list) { return list->size - list->count; }

linked_list* ll_clone(const linked_list* list) {
  if (!list) return nullptr;
  linked_list* copy = nullptr;
  if (ll_create(list->size, &copy, nullptr) < 0) return nullptr;
  std::memcpy(copy->links, list->links, sizeof(int) * (2 * static_cast<size_t>(list->size) + 2));
  copy->count = list->count;
  return copy;
}

// Zero means equal size and the same members in the same order; removed entries are zeroed, so
// they leave no trace in the links. The sign comes from comparing raw bytes, so it need not follow
// the numeric order of sizes or counts.
int ll_compare(const linked_list* a, const linked_list* b) {
  auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
  int c = std::memcmp(&a->size, &b->size, sizeof(int));
  if (c == 0) c = std::memcmp(&a->count, &b->count, sizeof(int));
  if (c == 0) c = std::memcmp(a->links, b->links, sizeof(int) * (2 * static_cast<size_t>(a->size) + 2));
  return sign(c);
}

// ---- packed vector ----

packed_vector* pv_create(int n, const double* dense, int* work) {
  // Reads dense[1..n] and records where each run begins. The values 0,0,0,5,5,0 give starts 1,4,6
  // with end mark 7 and values 0,5,0. A caller's work array receives at most n/2 + 2 entries and
  // is not freed here.
  if (n < 0 || !dense) return nullptr;
  int* starts = work;
  int* owned = nullptr;
  if (!starts) {
    owned = static_cast<int*>(std::malloc(sizeof(int) * (static_cast<size_t>(n) + 2)));
    if (!owned) return nullptr;
    starts = owned;
  }
  int runs = 0;
  if (n > 0) {
    double ref = dense[1];
    starts[runs++] = 1;
    for (int i = 2; i <= n; i++) {
      // Each value is compared with the first of its run, not with its neighbour, so tiny steps
      // cannot add up unnoticed within a run.
      if (std::fabs(dense[i] - ref) > 1e-16) {
        starts[runs++] = i;
        ref = dense[i];
        // For n = 6 up to four runs are packed; the fifth ends the scan and the result is null.
        if (runs - 1 > n / 2) break;  // packing no longer pays
      }
    }
  }
  packed_vector* pv = nullptr;
  if (runs - 1 <= n / 2) {
    pv = static_cast<packed_vector*>(std::calloc(1, sizeof(packed_vector)));
    if (pv) {
      pv->size = n;
      pv->run_count = runs;
      pv->starts = static_cast<int*>(std::malloc(sizeof(int) * (static_cast<size_t>(runs) + 1)));
      pv->values = static_cast<double*>(std::malloc(sizeof(double) * (runs > 0 ? runs : 1)));
      if (!pv->starts || !pv->values) {
        // Frees whichever array was allocated and nulls pv, so the failure is returned as null.
        pv_free(&pv);
      } else {
        for (int r = 0; r < runs; r++) {
          pv->starts[r] = starts[r];
          pv->values[r] = dense[starts[r]];
        }
        // The extra entry closes the last run, so unpacking needs no special case for it.
        pv->starts[runs] = n + 1;
      }
    }
  }
  std::free(owned);
  return pv;
}

bool pv_unpack(const packed_vector* pv, double** dense) {
  if (!pv || !dense) return false;
  if (!*dense) {
    *dense = static_cast<double*>(std::calloc(static_cast<size_t>(pv->size) + 1, sizeof(double)));
    if (!*dense) return false;
  }
  // Entry 0 is not written: it is zero in an array allocated here and keeps its value in the
  // caller's, which must hold size + 1 doubles.
  double* d = *dense;
  for (int r = 0; r < pv->run_count; r++)
    for (int i = pv->starts[r]; i < pv->starts[r + 1]; i++) d[i] = pv->values[r];
  return true;
}

bool pv_free(packed_vector** pv) {
  if (!pv || !*pv) return false;
  std::free((*pv)->starts);
  std::free((*pv)->values);
  std::free(*pv);
  *pv = nullptr;
  return true;
}

// ---- numeric helpers ----

void clear_small_values(double* values, int n, double eps) {
  if (eps <= 0) return;
  // Index 0 is included, so the array must hold n + 1 values.
  for (int i = 0; i <= n; i++)
    if (std::fabs(values[i]) < eps) values[i] = 0;
}

double normalize_vector(double* values, int n) {
  double s = 0;
  for (int i = 0; i <= n; i++) s += values[i] * values[i];
  s = std::sqrt(s);
  if (s > 0)
    for (int i = 0; i <= n; i++) values[i] /= s;
  return s;
}

double snap_to_integer(double x, double eps) {
  double w;
  double f = std::modf(x, &w);
  if (std::fabs(f) < eps) return w;
  // The fraction carries the sign of x, so the step goes away from zero: with eps 0.01, -2.995
  // splits into -2 and -0.995 and becomes -3.
  if (std::fabs(f) > 1 - eps) return f < 0 ? w - 1 : w + 1;
  return x;
}

double round_to_precision(double x, double eps) {
  // A non-positive precision would divide by zero below: keep the value.
  if (!(eps > 0) || !std::isfinite(x)) return x;
  double s = x < 0 ? -1.0 : 1.0;
  double a = std::fabs(x);
  if (a < eps) return 0;
  // Integers leave early because the mantissa rounding below could shift them: with eps 0.01, 11
  // would become 11.04.
  if (a == std::floor(a)) return s * a;
  if (a < 9223372036854775808.0) {  // 2^63
    double y = a + eps;
    double w = std::floor(y);
    // Catches values less than eps below an integer: with eps 0.001, 2.9995 becomes 3.0005 and
    // yields 3.
    if (y - w < eps) return s * w;
  }
  int p;
  double m = std::frexp(a, &p);
  // The mantissa, between 0.5 and 1, is rounded to a multiple of eps, which makes the precision
  // relative to the size of x. With eps 0.01, 10.3 is 0.64375 * 16 and becomes 0.64 * 16 = 10.24.
  return s * std::ldexp(eps * std::floor(m / eps + 0.5), p);
}

bool is_integral_value(const model_rec* model, double x) {
  double e = model->eps_int;
  double y = std::fabs(x) + e;
  double w = std::floor(y);
  // Adding eps_int first lets values just below an integer pass. Dividing by w + 1 makes the
  // allowed excess grow with magnitude: with eps_int 0.001, 2.004 gives 0.005 / 3 and passes,
  // while 2.01 gives 0.011 / 3 and fails.
  return (y - w) / (w + 1) < 2 * e;
}

bool is_fixed_variable(const model_rec* model, int index) {
  // Bounds that differ by no more than eps_machine count as equal, so they need not match exactly.
  return model->orig_upbo[index] - model->orig_lowbo[index] <= model->eps_machine;
}

}  // namespace vx
