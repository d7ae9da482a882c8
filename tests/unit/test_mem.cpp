/*
 * Tests the fixed-size record pool: blocks that grow once with a warning and then abort, zeroing
 * of handed-out and freed records, the order in which freed records are reused, the newest-first
 * in-use list, refusal of pointers from elsewhere, and the statistics lines printed by free-all
 * and destroy. The fixture holds one pool per test and frees it in TearDown if the test left it
 * set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common.h"
#include "mem.h"

namespace {

struct Rec {
    int objtype;
    int value;
    double weight;
};

bool all_zero(const Rec* r)
{
    // The static zero record is zero-initialised, so the byte comparison checks every field at
    // once.
    static const Rec zero = {};
    return memcmp(r, &zero, sizeof zero) == 0;
}

class PoolTest : public ::testing::Test {
protected:
    mem_pool* make(unsigned int records)
    {
        pool = mem_pool_new(sizeof(Rec), records, "Test pool");
        return pool;
    }
    Rec* alloc() { return mp_new<Rec>(pool); }
    void TearDown() override
    {
        if (pool)
            mem_pool_free(pool);
    }
    mem_pool* pool = nullptr;
};

TEST_F(PoolTest, GrowsOnceWithWarningThenRunsOut)
{
    make(2);
    ::testing::internal::CaptureStderr();
    alloc();
    alloc();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ::testing::internal::CaptureStderr();
    alloc();
    // The pool's name appears prefixed with its per-block record count; the third record needs a
    // second block.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "WARNING: [MEM] New block required for '2 Test pool'\n");
    EXPECT_EQ(pool->num_blocks, 2u);

    ::testing::internal::CaptureStderr();
    alloc();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The fourth record fits in the second block, and the fifth finds no room and no further
    // growth.
    EXPECT_DEATH(alloc(), "ERROR: \\[MEM\\] Pool '2 Test pool' out of memory\\.");
}

TEST_F(PoolTest, RecordsComeBackZeroed)
{
    make(3);
    Rec* a = alloc();
    EXPECT_TRUE(all_zero(a));
    *a = {OBJTYPE_BODY, 7, 1.5};
    mp_free(pool, a);
    // A stale handle reads type tag 0 until the record is handed out again.
    EXPECT_TRUE(all_zero(a));
}

// A freed record goes to the back of the free list, so it is reused only after every cell that
// was free before it.
TEST_F(PoolTest, FreedRecordIsReusedLast)
{
    struct Case {
        unsigned int capacity;
        bool d_reuses_b;
    };
    // With capacity 3, a, b and cc fill the first block and b is the only free cell, so d gets it;
    // with 4 or more, the cells never used come before b.
    for (Case c : {Case{3, true}, Case{4, false}, Case{10, false}}) {
        SCOPED_TRACE(c.capacity);
        make(c.capacity);
        Rec* a = alloc();
        Rec* b = alloc();
        Rec* cc = alloc();
        b->objtype = OBJTYPE_SHAPE;
        b->value = 42;
        mp_free(pool, b);
        Rec* d = alloc();
        EXPECT_EQ(d == b, c.d_reuses_b);
        EXPECT_NE(d, a);
        EXPECT_NE(d, cc);
        EXPECT_TRUE(all_zero(d));
        mem_pool_free(pool);
        // Cleared so that TearDown does not free the pool a second time.
        pool = nullptr;
    }
}

TEST_F(PoolTest, InUseListIsNewestFirst)
{
    make(4);
    EXPECT_EQ(mp_first(pool), nullptr);
    Rec* a = alloc();
    Rec* b = alloc();
    Rec* c = alloc();
    EXPECT_EQ(mp_first(pool), c);
    EXPECT_EQ(mp_next(c), b);
    EXPECT_EQ(mp_next(b), a);
    EXPECT_EQ(mp_next(a), nullptr);

    // Freeing unlinks a record from the middle or the head of the list without disturbing the
    // others.
    mp_free(pool, b);
    EXPECT_EQ(mp_next(c), a);
    mp_free(pool, c);
    EXPECT_EQ(mp_first(pool), a);
    EXPECT_EQ(mp_next(a), nullptr);
}

TEST_F(PoolTest, ForeachVisitsNewestFirst)
{
    make(4);
    for (int i = 1; i <= 3; i++)
        alloc()->value = i;
    // The callback is a captureless lambda passed as a plain function pointer, so it writes into a
    // static string, which is cleared first.
    static std::string order;
    order.clear();
    mp_foreach(pool, [](void* r) { order += std::to_string(static_cast<Rec*>(r)->value); });
    EXPECT_EQ(order, "321");
}

TEST_F(PoolTest, FreeingForeignPointerAborts)
{
    make(2);
    mem_pool* other = mem_pool_new(sizeof(Rec), 2, "Other pool");
    void* foreign = mp_alloc(other);
    Rec on_stack = {};
    EXPECT_DEATH(mp_free(pool, foreign),
                 "ERROR: \\[MEM\\] mp_free\\(\\): pointer .* does not belong to '2 Test pool\\.'");
    // A pointer that lies in none of this pool's blocks is refused in the same way.
    EXPECT_DEATH(mp_free(pool, &on_stack), "does not belong to '2 Test pool\\.'");
    mem_pool_free(other);
}

TEST_F(PoolTest, StatisticsLinesAndRebuildAfterFreeAll)
{
    make(2);
    Rec* a = alloc();
    alloc();
    ::testing::internal::CaptureStderr();
    alloc();
    ::testing::internal::GetCapturedStderr();
    mp_free(pool, a);

    ::testing::internal::CaptureStderr();
    // Free-all drops every block, the first included, and prints one statistics line.
    mp_free_all(pool);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[MEM] Free all from '2 Test pool' (4, 2, 3, 1, 3)\n");
    EXPECT_EQ(pool->num_blocks, 0u);
    EXPECT_EQ(mp_first(pool), nullptr);

    // After freeing everything the first block is rebuilt silently.
    ::testing::internal::CaptureStderr();
    Rec* r = alloc();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(all_zero(r));
    EXPECT_EQ(pool->num_blocks, 1u);

    ::testing::internal::CaptureStderr();
    mem_pool_free(pool);
    pool = nullptr;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[MEM] Destroy '2 Test pool' (2, 1, 1, 0, 1)\n");
}

} // namespace
