// Pools hand out zeroed records and never give memory back while the engine runs.
//
// Every cell is in exactly one of two doubly linked lists: the free list, kept in
// allocation order (take from the front, give back at the end, so a freed record is
// reused as late as possible and a stale handle keeps reading as zero), or the in-use
// list, newest first. Records on the free list are all zeros. A pool grows once, by a
// second block of the same size; running out of that one is fatal.
#include "mem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common.h"
#include "log.h"

// Each cell is a MemCell header rounded up to a multiple of 16, followed by the record; a 20-byte
// header would take 32.
constexpr size_t CELL_ALIGN = 16;
constexpr size_t HEADER_SIZE = (sizeof(MemCell) + CELL_ALIGN - 1) & ~(CELL_ALIGN - 1);

// cell_record and record_cell are inverses, since the header lies HEADER_SIZE bytes before the
// record handed out.
static inline void* cell_record(MemCell* c) { return reinterpret_cast<char*>(c) + HEADER_SIZE; }
static inline MemCell* record_cell(void* r)
{
    return reinterpret_cast<MemCell*>(static_cast<char*>(r) - HEADER_SIZE);
}

void* mem_alloc(size_t size, const char* descr)
{
    ASSERT(descr != nullptr);
    // A zero-byte request asks for one byte, so a null return can only mean failure.
    void* p = malloc(size ? size : 1);
    if (!p)
        fatal_error("[MEM] Could not allocate %zu bytes for '%s'.", size, descr);
    return p;
}

void mem_realloc(void** ptr, size_t size, const char* descr)
{
    ASSERT(ptr != nullptr && descr != nullptr);
    // Size 0 becomes 1 here too, so realloc never takes a zero size.
    void* p = realloc(*ptr, size ? size : 1);
    if (!p)
        fatal_error("[MEM] Could not resize '%s' to %zu bytes.", descr, size);
    *ptr = p;
}

void mem_free(void* ptr)
{
    ASSERT(ptr != nullptr);
    free(ptr);
}

static void build_block(mem_pool* mp)
{
    size_t bytes = static_cast<size_t>(mp->num_cells) * mp->cell_size;
    char* block = static_cast<char*>(mem_alloc(bytes, mp->name));
    // The whole block is zeroed, so every record on the new free list starts as zeros.
    memset(block, 0, bytes);
    MemCell* prev = nullptr;
    // Links the cells in address order, which becomes the free list's order. It replaces the free
    // list outright, so it runs only when that list is empty: at init and when mp_alloc finds it
    // exhausted.
    for (unsigned i = 0; i < mp->num_cells; i++) {
        MemCell* c = reinterpret_cast<MemCell*>(block + static_cast<size_t>(i) * mp->cell_size);
        c->prev = prev;
        c->next = nullptr;
        if (prev)
            prev->next = c;
        prev = c;
    }
    // Stored at index num_blocks; each caller raises or sets num_blocks after this returns.
    mp->blocks[mp->num_blocks] = block;
    mp->free_cells = reinterpret_cast<MemCell*>(block);
    mp->free_cells_last = prev;
}

void mem_pool_init(mem_pool* mp, size_t record_size, unsigned int num_records, const char* name)
{
    ASSERT(mp != nullptr && name != nullptr);
    ASSERT(record_size > 0 && num_records > 0);
    memset(mp, 0, sizeof *mp);
    // The capacity goes in front of the name: 100 records named "tiles" give "100 tiles", cut
    // short by snprintf if the buffer is too small.
    snprintf(mp->name, sizeof mp->name, "%i %s", static_cast<int>(num_records), name);
    // Rounded up to 16 so the next cell's header stays on the same alignment; a record_size of 40
    // gives a 48-byte record area.
    size_t rec = (record_size + CELL_ALIGN - 1) & ~(CELL_ALIGN - 1);
    mp->cell_size = static_cast<unsigned int>(HEADER_SIZE + rec);
    mp->num_cells = num_records;
    build_block(mp);
    mp->num_blocks = 1;
}

mem_pool* mem_pool_new(size_t record_size, unsigned int num_records, const char* name)
{
    mem_pool* mp = static_cast<mem_pool*>(mem_alloc(sizeof(mem_pool), "Memory pool"));
    mem_pool_init(mp, record_size, num_records, name);
    return mp;
}

void mp_log_stats(const mem_pool* mp, const char* what)
{
    // Logs the capacity over all blocks, then live records, allocations, frees and the peak.
    log_msg("[MEM] %s '%s' (%i, %i, %i, %i, %i)", what, mp->name,
            static_cast<int>(mp->num_blocks * mp->num_cells), static_cast<int>(mp->stat_current),
            static_cast<int>(mp->stat_alloc), static_cast<int>(mp->stat_free),
            static_cast<int>(mp->stat_peak));
}

static void free_blocks(mem_pool* mp)
{
    for (unsigned i = mp->num_blocks; i-- > 0;) {
        mem_free(mp->blocks[i]);
        mp->blocks[i] = nullptr;
    }
    mp->num_blocks = 0;
}

void mem_pool_free(mem_pool* mp)
{
    mp_log_stats(mp, "Destroy");
    free_blocks(mp);
    mem_free(mp);
}

void mp_free_all(mem_pool* mp)
{
    mp_log_stats(mp, "Free all from");
    // Every record from this pool becomes invalid. Since num_blocks ends at 0, the next mp_alloc
    // builds a fresh first block without a warning.
    mp->stat_current = mp->stat_alloc = mp->stat_free = mp->stat_peak = 0;
    free_blocks(mp);
    mp->free_cells = mp->free_cells_last = mp->inuse_cells = nullptr;
}

void* mp_alloc(mem_pool* mp)
{
    // A pool with two blocks is exhausted, and running out then stops the program. Going from one
    // block to two only logs a warning.
    if (!mp->free_cells) {
        if (mp->num_blocks > 1)
            fatal_error("[MEM] Pool '%s' out of memory.", mp->name);
        if (mp->num_blocks == 1)
            log_warn("[MEM] New block required for '%s'", mp->name);
        build_block(mp);
        mp->num_blocks++;
    }
    mp->stat_current++;
    mp->stat_alloc++;
    if (mp->stat_current > mp->stat_peak)
        mp->stat_peak = mp->stat_current;

    MemCell* c = mp->free_cells;
    ASSERT(c->prev == nullptr);
    ASSERT(c->next != nullptr || c == mp->free_cells_last);
    // When this was the only free cell, both ends of the free list become null.
    mp->free_cells = c->next;
    if (c->next)
        c->next->prev = nullptr;
    else
        mp->free_cells_last = nullptr;

    c->prev = nullptr;
    c->next = mp->inuse_cells;
    if (mp->inuse_cells)
        mp->inuse_cells->prev = c;
    mp->inuse_cells = c;
    return cell_record(c);
}

void mp_free(mem_pool* mp, void* record)
{
    const char* r = static_cast<const char*>(record);
    bool found = false;
    size_t bytes = static_cast<size_t>(mp->num_cells) * mp->cell_size;
    // A pointer belongs to the pool when its address falls inside any block.
    for (unsigned i = 0; i < mp->num_blocks && !found; i++) {
        const char* start = static_cast<const char*>(mp->blocks[i]);
        found = start <= r && r < start + bytes;
    }
    if (!found)
        fatal_error("[MEM] mp_free(): pointer %p does not belong to '%s.'", record, mp->name);

    // Records are zeroed when freed rather than when allocated, which keeps every record on the
    // free list all zeros.
    memset(record, 0, mp->cell_size - HEADER_SIZE);
    mp->stat_current--;
    mp->stat_free++;

    MemCell* c = record_cell(record);
    // A cell with no prev heads the in-use list.
    if (c->prev)
        c->prev->next = c->next;
    else
        mp->inuse_cells = c->next;
    if (c->next)
        c->next->prev = c->prev;

    c->next = nullptr;
    c->prev = mp->free_cells_last;
    if (mp->free_cells_last) {
        ASSERT(mp->free_cells_last->next == nullptr);
        mp->free_cells_last->next = c;
    } else {
        // An empty free list means this cell becomes both of its ends.
        ASSERT(mp->free_cells == nullptr);
        mp->free_cells = c;
    }
    mp->free_cells_last = c;
}

void* mp_first(mem_pool* mp) { return mp->inuse_cells ? cell_record(mp->inuse_cells) : nullptr; }

void* mp_next(void* record)
{
    MemCell* c = record_cell(record);
    return c->next ? cell_record(c->next) : nullptr;
}

// Each successor is read after func returns, so func must not free the record it was given.
void mp_foreach(mem_pool* mp, void (*func)(void*))
{
    for (void* r = mp_first(mp); r; r = mp_next(r))
        func(r);
}
