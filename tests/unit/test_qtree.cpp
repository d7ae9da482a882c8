// Quad tree: placement, incremental moves, pruning, lookups, and a brute-force model run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "mem.h"
#include "qtree.h"

namespace {

// An owner with its tree record embedded; qtree_obj_init stores the Item's address so the record
// can lead back to its owner.
struct Item {
    QTreeObject go;
    int id;
};

// The comparisons are strict, so boxes that only share an edge or a corner do not overlap. BB
// fields are in the order l, b, r, t.
bool overlaps(const BB& a, const BB& b)
{
    return a.l < b.r && a.r > b.l && a.b < b.t && a.t > b.b;
}

// Everything held by nodes whose cells overlap the query: what a lookup must return.
void held_by_overlapping(const QTreeNode* node, const BB& q, std::set<QTreeObject*>* out)
{
    if (!overlaps(node->bb, q))
        return;
    for (const QTreeObjectPtr* c = node->objects; c; c = c->next)
        out->insert(c->object);
    for (const QTreeNode* kid : node->kids)
        if (kid)
            held_by_overlapping(kid, q, out);
}

class QTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Another suite may have built the engine's pools already; share them then.
        if (mp_treenode.cell_size == 0)
            mem_pool_init(&mp_treenode, sizeof(QTreeNode), 20000, "Quad tree node pool");
        if (mp_treeobjptr.cell_size == 0)
            mem_pool_init(&mp_treeobjptr, sizeof(QTreeObjectPtr), 50000,
                          "Quad tree object pointer pool");
    }

    void SetUp() override
    {
        // Counting before each test makes the checks relative, so pools shared with earlier suites
        // do not matter.
        nodes_before = mp_treenode.stat_current;
        cells_before = mp_treeobjptr.stat_current;
    }

    void TearDown() override
    {
        // A test may end with the tree still built; destroying it first lets the pool checks
        // demand a full return.
        if (tree.root)
            qtree_destroy(&tree);
        EXPECT_EQ(mp_treenode.stat_current, nodes_before);
        EXPECT_EQ(mp_treeobjptr.stat_current, cells_before);
    }

    void init(unsigned int levels, std::size_t num_items)
    {
        qtree_init(&tree, levels);
        // assign may move the Items that the tree points to, so init must only run when the tree
        // holds none of them, that is, after qtree_destroy.
        items.assign(num_items, Item{});
        for (std::size_t i = 0; i < num_items; i++) {
            qtree_obj_init(&items[i].go, &items[i]);
            items[i].id = static_cast<int>(i);
        }
    }

    QTreeObject* add(std::size_t i, BB bb)
    {
        // The box is set before every add or update because the tree reads it from the record.
        // Validating after each change catches a broken tree at the step that broke it.
        items[i].go.bb = bb;
        qtree_add(&tree, &items[i].go);
        qtree_validate(&tree);
        return &items[i].go;
    }

    void move(std::size_t i, BB bb)
    {
        items[i].go.bb = bb;
        qtree_update(&tree, &items[i].go);
        qtree_validate(&tree);
    }

    void remove(std::size_t i)
    {
        qtree_remove(&tree, &items[i].go);
        qtree_validate(&tree);
    }

    std::vector<QTreeObject*> lookup(BB q, unsigned int max_results = 1000, int* ret = nullptr)
    {
        // The spare slot keeps a buffer even for a limit of 0, and the 12345 sentinel makes a
        // lookup that never sets the count fail the size checks. Unless the caller asks for the
        // result code, that code must be 0.
        std::vector<QTreeObject*> out(max_results + 1);
        unsigned int n = 12345;
        int r = qtree_lookup(&tree, &q, out.data(), max_results, &n);
        if (ret)
            *ret = r;
        else
            EXPECT_EQ(r, 0);
        out.resize(n);
        return out;
    }

    unsigned int live_nodes() const { return mp_treenode.stat_current - nodes_before; }

    QTree tree{};
    std::vector<Item> items;
    unsigned int nodes_before = 0, cells_before = 0;
};

using QTreeDeathTest = QTreeTest;

TEST_F(QTreeTest, InitCentresTheRootOnTheOrigin)
{
    struct Case {
        unsigned int levels;
        int h;
    };
    // The root's half size is 2^(levels - 1): 1 for 1 level, 16 for 5 and 524288 for 20. The
    // root's level equals the level count.
    for (Case c : {Case{1, 1}, Case{5, 16}, Case{20, 524288}}) {
        SCOPED_TRACE(c.levels);
        QTree t{};
        qtree_init(&t, c.levels);
        const QTreeNode* r = t.root;
        EXPECT_EQ(r->level, c.levels);
        EXPECT_EQ(r->size, 2u * c.h);
        EXPECT_EQ(r->bb.l, -c.h);
        EXPECT_EQ(r->bb.b, -c.h);
        EXPECT_EQ(r->bb.r, c.h);
        EXPECT_EQ(r->bb.t, c.h);
        EXPECT_EQ(r->parent, nullptr);
        qtree_validate(&t);
        qtree_destroy(&t);
        EXPECT_EQ(t.root, nullptr);
    }

    int owner;
    QTreeObject o;
    // The preset values show that qtree_obj_init resets whatever the record held before.
    o.stored = 7;
    o._visited = 1;
    qtree_obj_init(&o, &owner);
    EXPECT_EQ(o.ptr, &owner);
    EXPECT_EQ(o.stored, 0);
    EXPECT_EQ(o._visited, 0);
    EXPECT_EQ(o._level, QTREE_NOT_STORED);
    EXPECT_EQ(o._nodes[0], nullptr);
}

TEST_F(QTreeTest, PlacesABoxOnItsLevelInTheCellsItTouches)
{
    struct Case {
        unsigned int levels;
        BB bb;
        unsigned int level;
        std::vector<vect_i> nodes; // corners of _nodes[0..], in slot order
        unsigned int tree_nodes;   // root included
    };
    // A box goes to the lowest level whose cell side 2^L covers its longer side; {1,0,3,2} has
    // side 2, so it goes to level 1. Because the box fits one cell, it can cross at most one
    // boundary per axis, so it sits in one, two or four cells. Node counts are the root plus a
    // chain down to each cell: 5 levels with four level-1 cells gives 1 + 4 * 4 = 17.
    const Case cases[] = {
        {4, {0, 0, 1, 1}, 0, {{0, 0}}, 5},
        {1, {0, 0, 1, 1}, 0, {{0, 0}}, 2},
        {1, {-1, -1, 0, 0}, 0, {{-1, -1}}, 2},
        {3, {1, 0, 3, 2}, 1, {{0, 0}, {2, 0}}, 4},
        {3, {0, 1, 2, 3}, 1, {{0, 2}, {0, 0}}, 4}, // top-left kid first
        // Filled in the root's kid order: top-left, bottom-left, bottom-right, top-right.
        {2, {-1, -1, 1, 1}, 1, {{-2, 0}, {-2, -2}, {0, -2}, {0, 0}}, 5},
        {5, {-1, -1, 1, 1}, 1, {{-2, 0}, {-2, -2}, {0, -2}, {0, 0}}, 17},
        {3, {3, 0, 4, 1}, 0, {{3, 0}}, 4},       // r on the root's right edge is inside
        {3, {-4, -4, 4, 4}, 3, {{-4, -4}}, 1},   // the whole space
        {3, {-4, -4, 1, 1}, 3, {{-4, -4}}, 1},   // wider than half the space: root
        {1, {-1, -1, 1, 0}, 1, {{-1, -1}}, 1},
        {3, {-4, -4, 0, 0}, 2, {{-4, -4}}, 2},   // exactly half the space: a root quadrant
        {20, {524287, 524287, 524288, 524288}, 0, {{524287, 524287}}, 21},
        {20, {-524288, -524288, 524288, 524288}, 20, {{-524288, -524288}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "levels " << c.levels << " box {" << c.bb.l << ","
                                          << c.bb.b << "," << c.bb.r << "," << c.bb.t << "}");
        init(c.levels, 1);
        QTreeObject* o = add(0, c.bb);
        EXPECT_EQ(o->stored, 1);
        EXPECT_EQ(o->_level, c.level);
        EXPECT_EQ(live_nodes(), c.tree_nodes);
        for (std::size_t i = 0; i < 4; i++) {
            const QTreeNode* n = o->_nodes[i];
            if (i >= c.nodes.size()) {
                EXPECT_EQ(n, nullptr);
                continue;
            }
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->bb.l, c.nodes[i].x);
            EXPECT_EQ(n->bb.b, c.nodes[i].y);
            EXPECT_EQ(n->level, c.level);
            EXPECT_EQ(n->num_objects, 1u);
            EXPECT_EQ(n->objects->object, o);
        }
        qtree_destroy(&tree);
        // Destroying the tree while the object is still stored clears its node slots and frees
        // every node.
        EXPECT_EQ(o->_nodes[0], nullptr);
        EXPECT_EQ(live_nodes(), 0u);
    }
}

TEST_F(QTreeDeathTest, BoxOutsideThePartitionedSpaceAborts)
{
    init(2, 1);
    // With 2 levels the space is -2 .. 2, and each box crosses one side by one unit.
    const BB outside[] = {{-2, -2, 3, 2}, {-3, 0, 1, 1}, {0, -3, 1, 1}, {0, 0, 1, 3}};
    for (const BB& bb : outside) {
        items[0].go.bb = bb;
        EXPECT_DEATH(qtree_add(&tree, &items[0].go),
                     "ERROR: Object \\(0x[0-9a-f]+\\) with bounding box \\{l=-?[0-9]+,r=-?[0-9]+,"
                     "b=-?[0-9]+,t=-?[0-9]+\\} is outside partitioned space "
                     "\\{l=-2,r=2,b=-2,t=2\\}\\.");
    }
    items[0].go.bb = {-2, -2, 3, 2};
    EXPECT_DEATH(qtree_add(&tree, &items[0].go),
                 "with bounding box \\{l=-2,r=3,b=-2,t=2\\} is outside partitioned space "
                 "\\{l=-2,r=2,b=-2,t=2\\}\\. Did something fall through the floor\\? Maybe tree "
                 "depth argument of eapi\\.NewWorld\\(\\) should be increased\\?");

    // Updating a stored record to a box outside the space aborts the same way as adding one.
    add(0, {1, 1, 2, 2});
    items[0].go.bb = {1, 1, 3, 2};
    EXPECT_DEATH(qtree_update(&tree, &items[0].go),
                 "bounding box \\{l=1,r=3,b=1,t=2\\} is outside partitioned space");
}

TEST_F(QTreeTest, MoveWithinTheSameCellsTouchesNoNode)
{
    init(4, 2);
    // {0,0,3,3} has side 3, so it goes to the level-2 cell (0,0)-(4,4). {-7,0,-5,1} has side 2 and
    // crosses x = -6, so it takes two level-1 cells. The moves below keep each box in the same
    // cells, because an r or t on a cell edge counts as inside.
    QTreeObject* one = add(0, {0, 0, 3, 3});   // level 2, one cell
    QTreeObject* two = add(1, {-7, 0, -5, 1}); // level 1, two cells
    QTreeNode* before[2][4];
    std::copy(one->_nodes, one->_nodes + 4, before[0]);
    std::copy(two->_nodes, two->_nodes + 4, before[1]);
    // stat_alloc only grows, so unchanged values prove that no node or pointer cell was allocated
    // during the moves.
    unsigned int node_allocs = mp_treenode.stat_alloc, cell_allocs = mp_treeobjptr.stat_alloc;

    move(0, {1, 1, 4, 4});
    move(1, {-7, 1, -5, 2});

    EXPECT_TRUE(std::equal(one->_nodes, one->_nodes + 4, before[0]));
    EXPECT_TRUE(std::equal(two->_nodes, two->_nodes + 4, before[1]));
    EXPECT_EQ(mp_treenode.stat_alloc, node_allocs);
    EXPECT_EQ(mp_treeobjptr.stat_alloc, cell_allocs);
}

TEST_F(QTreeTest, MoveToTheNeighbouringCellKeepsTheParent)
{
    init(4, 1);
    QTreeObject* o = add(0, {0, 0, 1, 1});
    // The level-0 leaf (0,0) is slot 1 of the level-1 cell (0,0)-(2,2). Moving one unit right
    // lands in slot 2 of the same parent: the old leaf is freed and one new leaf is made.
    QTreeNode* leaf = o->_nodes[0];
    QTreeNode* parent = leaf->parent;
    ASSERT_EQ(parent->kids[1], leaf);
    unsigned int node_allocs = mp_treenode.stat_alloc, live = live_nodes();

    move(0, {1, 0, 2, 1});

    EXPECT_EQ(o->_nodes[0]->parent, parent);
    EXPECT_EQ(parent->kids[1], nullptr);
    EXPECT_EQ(parent->kids[2], o->_nodes[0]);
    EXPECT_EQ(mp_treenode.stat_alloc, node_allocs + 1); // only the new leaf was made
    EXPECT_EQ(live_nodes(), live);
}

TEST_F(QTreeTest, RemovePrunesUpToTheFirstAncestorInUse)
{
    init(10, 4);
    add(0, {0, 0, 8, 8});       // level 3 at (0,0)
    add(1, {0, 0, 1, 1});       // level 0 under it
    add(2, {1, 0, 2, 1});       // its sibling leaf
    add(3, {-300, -300, -299, -299});
    // With 10 levels, item 0 needs nodes at levels 9 .. 3 (7). Item 1 adds levels 2 .. 0 (3), and
    // item 2 adds one sibling leaf. Item 3 lies in another quadrant, so it needs a chain at levels
    // 9 .. 0 (10).
    EXPECT_EQ(live_nodes(), 1u + 7 + 3 + 1 + 10);

    struct Step {
        std::size_t item;
        unsigned int nodes_after;
    };
    // Removing item 2 frees only its leaf, because the level-1 parent still leads to item 1.
    // Removing item 1 then frees levels 0 .. 2 and stops at the level-3 node that holds item 0.
    const Step steps[] = {
        {2, 1 + 7 + 3 + 10}, // the sibling leaf only
        {1, 1 + 7 + 10},     // up to the node holding item 0
        {3, 1 + 7},          // a whole branch up to the root
        {0, 1},              // the root stays
    };
    for (const Step& s : steps) {
        remove(s.item);
        EXPECT_EQ(items[s.item].go.stored, 0);
        EXPECT_EQ(items[s.item].go._level, QTREE_NOT_STORED);
        EXPECT_EQ(live_nodes(), s.nodes_after) << "after removing item " << s.item;
    }
    for (const QTreeNode* kid : tree.root->kids)
        EXPECT_EQ(kid, nullptr);

    // Removal resets the record so it can be added again; with side 1 it goes to level 0.
    add(1, {5, 5, 6, 6}); // a removed record can be added again
    EXPECT_EQ(items[1].go._level, 0u);
}

TEST_F(QTreeTest, LookupReturnsWhatOverlappingNodesHoldOnceInWalkOrder)
{
    init(3, 4);
    // With 3 levels the space is -4 .. 4.
    QTreeObject* big = add(0, {0, 0, 3, 3});     // level 2, node {0,0,4,4}
    QTreeObject* small = add(1, {0, 0, 1, 1});   // under it
    QTreeObject* wide = add(2, {-1, -1, 1, 1});  // four level-1 nodes
    QTreeObject* rooted = add(3, {-4, -4, 1, 1}); // in the root

    // Root first, then kids in slot order; a node's newest record first.
    EXPECT_EQ(lookup({-4, -4, 4, 4}), (std::vector<QTreeObject*>{rooted, wide, big, small}));
    EXPECT_EQ(lookup({-10, -10, 10, 10}), (std::vector<QTreeObject*>{rooted, wide, big, small}));

    // {3,3,4,4} misses the big box itself but not its node.
    EXPECT_EQ(lookup({3, 3, 4, 4}), (std::vector<QTreeObject*>{rooted, big}));

    // Touching the root cell from outside, on an edge or a corner, finds nothing.
    for (BB q : {BB{4, 0, 5, 1}, BB{-5, 0, -4, 1}, BB{0, 4, 1, 5}, BB{4, 4, 5, 5}})
        EXPECT_TRUE(lookup(q).empty());
}

TEST_F(QTreeTest, LookupOverflowFillsExactlyTheLimitAndClearsMarks)
{
    init(4, 10);
    for (std::size_t i = 0; i < 10; i++)
        add(i, {static_cast<int>(i) - 5, 0, static_cast<int>(i) - 4, 1});

    for (unsigned int max : {0u, 1u, 4u, 9u, 10u, 11u}) {
        SCOPED_TRACE(max);
        int ret = -1;
        std::vector<QTreeObject*> got = lookup({-8, -8, 8, 8}, max, &ret);
        // A result of 1 signals that more records matched than fit. The output then holds exactly
        // max distinct records, and no visited mark is left set even though the walk stopped
        // early.
        EXPECT_EQ(ret, max < 10 ? 1 : 0);
        EXPECT_EQ(got.size(), std::min(max, 10u));
        EXPECT_EQ(std::set<QTreeObject*>(got.begin(), got.end()).size(), got.size());
        for (const Item& it : items)
            EXPECT_EQ(it.go._visited, 0);
    }
}

TEST_F(QTreeTest, BigObjectLivesInTheRootUntilItShrinks)
{
    init(3, 2);
    // Side 5 exceeds the half space of 4, so this box stays in the root while the second record
    // builds deeper nodes.
    QTreeObject* big = add(0, {-4, -4, 1, 1});
    add(1, {2, 2, 3, 3});
    EXPECT_EQ(big->_nodes[0], tree.root);
    EXPECT_EQ(big->_level, 3u);

    for (int x = -4; x < 1; x++)
        for (int y = -4; y < 1; y++) {
            std::vector<QTreeObject*> got = lookup({x, y, x + 1, y + 1});
            EXPECT_EQ(std::count(got.begin(), got.end(), big), 1) << x << "," << y;
        }

    move(0, {-4, -4, 0, 1}); // still wider than half: stays in the root
    EXPECT_EQ(big->_nodes[0], tree.root);

    // Side 2 takes the box down to one level-1 cell and empties the root's own list. A query in
    // the old lower-left area now finds nothing, because item 1 lies elsewhere.
    move(0, {0, 0, 2, 2});
    EXPECT_EQ(big->_level, 1u);
    EXPECT_EQ(tree.root->objects, nullptr);
    EXPECT_EQ(lookup({0, 0, 1, 1}).front(), big);
    EXPECT_TRUE(lookup({-4, -4, -3, -3}).empty());

    move(0, {-3, -3, 2, 2}); // back to the root; the level-1 node goes away
    EXPECT_EQ(big->_nodes[0], tree.root);
    EXPECT_EQ(big->_nodes[1], nullptr);
    // Only the root and item 1's chain at levels 2 .. 0 remain; the level-1 node that held the box
    // has been freed.
    EXPECT_EQ(live_nodes(), 1u + 3);

    remove(0);
    EXPECT_EQ(tree.root->objects, nullptr);
    EXPECT_EQ(tree.root->num_objects, 0u);
}

TEST_F(QTreeTest, DestroyFreesEverythingAndClearsSlots)
{
    init(6, 3);
    // Records at three depths, including one covering the whole space, are still stored when the
    // tree is destroyed.
    add(0, {-1, -1, 1, 1});
    add(1, {-32, -32, 32, 32});
    add(2, {7, 7, 9, 9});
    qtree_destroy(&tree);
    EXPECT_EQ(tree.root, nullptr);
    EXPECT_EQ(live_nodes(), 0u);
    for (const Item& it : items)
        for (const QTreeNode* n : it.go._nodes)
            EXPECT_EQ(n, nullptr);
}

// Random adds, moves, removes and lookups checked against a plain list of boxes.
TEST_F(QTreeTest, MatchesBruteForceModel)
{
    // A fixed seed makes any failure repeat with the same sequence of operations.
    std::mt19937 rng(20240611);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    for (unsigned int levels : {1u, 2u, 3u, 5u, 8u, 13u}) {
        SCOPED_TRACE(levels);
        const std::size_t n = 40;
        init(levels, n);
        const int h = 1 << (levels - 1);
        // Side classes up to the whole space, so every level, the root included, gets objects.
        auto random_box = [&]() {
            int k = pick(0, static_cast<int>(levels));
            int w = pick(1, 1 << k), ht = pick(1, 1 << k);
            int l = pick(-h, h - w), b = pick(-h, h - ht);
            return BB{l, b, l + w, b + ht};
        };
        // Shifts the box by -2 .. 2 per axis, clamped so it never leaves the space. The clamp
        // bounds stay ordered because the box starts inside.
        auto nudge = [&](BB bb) {
            int dx = std::clamp(pick(-2, 2), -h - bb.l, h - bb.r);
            int dy = std::clamp(pick(-2, 2), -h - bb.b, h - bb.t);
            return BB{bb.l + dx, bb.b + dy, bb.r + dx, bb.t + dy};
        };

        for (int op = 0; op < 2500; op++) {
            std::size_t i = static_cast<std::size_t>(pick(0, n - 1));
            QTreeObject* o = &items[i].go;
            // A stored record is removed for values 0 .. 1, nudged for 2 .. 5 and given a new box
            // for 6 .. 9. An unstored record is always added.
            int what = pick(0, 9);
            if (!o->stored)
                add(i, random_box());
            else if (what < 2)
                remove(i);
            else
                move(i, what < 6 ? nudge(o->bb) : random_box());

            // Queries start up to 3 units outside the space and can be wider than it, so partial
            // and fully outside queries are both covered.
            int ql = pick(-h - 3, h + 2), qb = pick(-h - 3, h + 2);
            BB q{ql, qb, ql + pick(1, 2 * h + 3), qb + pick(1, 2 * h + 3)};
            int ret = -1;
            // With max equal to the number of records, the lookup can never be cut short.
            std::vector<QTreeObject*> got = lookup(q, n, &ret);
            ASSERT_EQ(ret, 0);
            std::set<QTreeObject*> seen(got.begin(), got.end());
            ASSERT_EQ(seen.size(), got.size()) << "a record returned twice";

            std::set<QTreeObject*> expected;
            held_by_overlapping(tree.root, q, &expected);
            // The result must equal the node-level model exactly. The item loop then checks the
            // weaker rule: every stored box overlapping the query is found, and no unstored record
            // is.
            ASSERT_EQ(seen, expected);
            for (Item& it : items) {
                ASSERT_EQ(it.go._visited, 0);
                if (!it.go.stored) {
                    ASSERT_EQ(seen.count(&it.go), 0u);
                } else if (overlaps(it.go.bb, q)) {
                    ASSERT_EQ(seen.count(&it.go), 1u) << "item " << it.id << " missed at op " << op;
                }
            }

            // Rerunning with one slot fewer must report the cut and return exactly the first max
            // records of the full answer, in the same order.
            if (!got.empty()) {
                unsigned int max = static_cast<unsigned int>(got.size()) - 1;
                std::vector<QTreeObject*> part = lookup(q, max, &ret);
                ASSERT_EQ(ret, 1);
                ASSERT_EQ(part.size(), max);
                ASSERT_TRUE(std::equal(part.begin(), part.end(), got.begin()));
                for (const Item& it : items)
                    ASSERT_EQ(it.go._visited, 0);
            }
        }

        for (std::size_t i = 0; i < n; i++)
            if (items[i].go.stored)
                remove(i);
        // Removing every record must prune the tree back to the root alone and return every object
        // pointer cell.
        EXPECT_EQ(live_nodes(), 1u);
        EXPECT_EQ(mp_treeobjptr.stat_current, cells_before);
        // The tree is destroyed before the next level count reinitialises items.
        qtree_destroy(&tree);
    }
}

} // namespace
