// Allocation wrappers and the fixed-size record pools every engine object lives in.
#pragma once

#include <cstddef>

void* mem_alloc(size_t size, const char* descr);
void mem_realloc(void** ptr, size_t size, const char* descr);
void mem_free(void* ptr);

template <typename T> inline void mem_realloc(T** ptr, size_t size, const char* descr)
{
    void* p = *ptr;
    mem_realloc(&p, size, descr);
    *ptr = static_cast<T*>(p);
}

struct MemCell {
    MemCell* prev;
    MemCell* next;
};

struct mem_pool {
    unsigned int cell_size;
    unsigned int num_cells;
    unsigned int num_blocks;
    void* blocks[2];
    MemCell* free_cells;
    MemCell* free_cells_last;
    MemCell* inuse_cells;
    char name[100];
    unsigned int stat_current;
    unsigned int stat_alloc;
    unsigned int stat_free;
    unsigned int stat_peak;
};

void mem_pool_init(mem_pool* mp, size_t record_size, unsigned int num_records, const char* name);
mem_pool* mem_pool_new(size_t record_size, unsigned int num_records, const char* name);
void mem_pool_free(mem_pool* mp);
void mp_free_all(mem_pool* mp);

void* mp_alloc(mem_pool* mp);
void mp_free(mem_pool* mp, void* record);
void* mp_first(mem_pool* mp);
void* mp_next(void* record);
void mp_foreach(mem_pool* mp, void (*func)(void*));
// Logs "[MEM] <what> '<name>' (capacity, in use, allocated, freed, peak)".
void mp_log_stats(const mem_pool* mp, const char* what);

// Typed allocation from a pool: the record comes back zeroed.
template <typename T> inline T* mp_new(mem_pool* mp) { return static_cast<T*>(mp_alloc(mp)); }

// The engine's fourteen pools, built once at start-up by setup_memory().
extern mem_pool mp_world, mp_camera, mp_parallax, mp_shape, mp_listvect, mp_path, mp_texture,
    mp_sound, mp_sprite, mp_tile, mp_body, mp_treenode, mp_treeobjptr, mp_group;

void setup_memory();
// The statistics line of every engine pool, in the order they were built.
void pools_log_stats(const char* what);
