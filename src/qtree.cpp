// Quad tree: integer boxes indexed in nested power-of-two cells centred on the origin.
//
// An object sits on one level only, in every node of that level whose cell its box touches (one,
// two or four), and its _nodes slots name exactly those nodes, each of which holds one list cell
// for it. Nodes exist only on paths to stored objects: a node other than the root is freed as soon
// as it has neither objects nor kids, which is why an update places the object in its new nodes
// before it leaves the old ones. _visited is 1 only while a lookup has already returned the record.
#include "qtree.h"

#include "common.h"
#include "log.h"
#include "mem.h"

// Corners (lower-left points) of the cells a box touches on its level.
struct Corners {
    // Up to four corners, valid in at[0..n). add_object consumes them by compacting the array as
    // kids take corners.
    vect_i at[4];
    // box_cells leaves 1, 2 or 4 here, never 3: a box needs a second row and a second column
    // before it reaches four cells.
    unsigned int n;
};

// Rounds toward negative infinity, unlike C++ division, which truncates toward zero. For example,
// floor_div(-3, 4) gives q = 0 with remainder -3, so it returns -1. Callers pass a positive s.
static int floor_div(int a, int s)
{
    int q = a / s;
    return (a % s != 0 && a < 0) ? q - 1 : q;
}

// All four edges are inclusive, so a box equal to the outer one counts as inside.
static bool bb_inside(const BB* inner, const BB* outer)
{
    return inner->l >= outer->l && inner->b >= outer->b && inner->r <= outer->r &&
           inner->t <= outer->t;
}

// Number of filled _nodes slots: 0 when the object is not stored, otherwise the one, two or four
// nodes it sits in.
static unsigned int count_nodes(const QTreeObject* object)
{
    unsigned int n = 0;
    for (const QTreeNode* node : object->_nodes)
        n += node != nullptr;
    return n;
}

// Must run before box_cells, whose level assertion relies on the box lying within the root cell.
static void check_inside(const QTreeNode* root, const QTreeObject* object)
{
    const BB& o = object->bb;
    const BB& s = root->bb;
    if (bb_inside(&o, &s))
        return;
    fatal_error("Object (%p) with bounding box {l=%i,r=%i,b=%i,t=%i} is outside partitioned space "
                "{l=%i,r=%i,b=%i,t=%i}. Did something fall through the floor? Maybe tree depth "
                "argument of eapi.NewWorld() should be increased?",
                static_cast<const void*>(object), o.l, o.r, o.b, o.t, s.l, s.r, s.b, s.t);
}

// The box must already be inside the root cell, so its level never exceeds the root's.
static unsigned int box_cells(const QTreeNode* root, const BB* bb, Corners* c)
{
    // The box's level is set by its larger side.
    int side = bb->t - bb->b > bb->r - bb->l ? bb->t - bb->b : bb->r - bb->l;
    unsigned int level = 0;
    int s = 1;
    // s becomes the smallest power of two not below side. Side 5 gives s = 8 and level 3; side 0
    // or 1 stays at s = 1, level 0. Because side is at most s, the box spans at most two cells on
    // each axis.
    while (s < side) {
        s *= 2;
        level++;
    }
    ASSERT(level <= root->level);
    // A box wider than half the space is held by the root alone, so lookups over its area meet it.
    if (level == root->level) {
        // The root's lower-left corner is exactly what add_object asserts when it files the object
        // at the root.
        c->at[0] = {root->bb.l, root->bb.b};
        c->n = 1;
        return level;
    }
    // Right and top edges are exclusive, hence the -1: a box ending on a cell line does not touch
    // the next cell. For example, l=-3, r=2, b=1, t=4 gives s=8, left=-1, right=0, bottom=top=0,
    // so the corners are (-8,0) and (0,0).
    int left = floor_div(bb->l, s), right = floor_div(bb->r - 1, s);
    int bottom = floor_div(bb->b, s), top = floor_div(bb->t - 1, s);
    c->n = 0;
    c->at[c->n++] = {left * s, bottom * s};
    if (left != right) {
        c->at[c->n++] = {right * s, bottom * s};
        if (bottom != top) {
            c->at[c->n++] = {left * s, top * s};
            c->at[c->n++] = {right * s, top * s};
        }
    } else if (bottom != top) {
        c->at[c->n++] = {left * s, top * s};
    }
    return level;
}

// Slot 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right.
static BB quadrant(const BB& p, int slot, int half)
{
    // half is the kid's side, half the side of p, and each slot pulls in two of p's edges by it.
    // With p = {-16,-16,16,16} and half 16, slot 0 is {-16,0,0,16}.
    switch (slot) {
    case 0: return {p.l, p.b + half, p.r - half, p.t};
    case 1: return {p.l, p.b, p.r - half, p.t - half};
    case 2: return {p.l + half, p.b, p.r, p.t - half};
    default: return {p.l + half, p.b + half, p.r, p.t};
    }
}

// Tests only the kid's two inner edges, the ones on the parent's centre lines. The corner already
// lies inside the parent, so this places it in exactly one kid, and the four tests never overlap.
static bool kid_takes(int slot, const BB& kid, vect_i p)
{
    switch (slot) {
    case 0: return p.x < kid.r && p.y >= kid.b;
    case 1: return p.x < kid.r && p.y < kid.t;
    case 2: return p.x >= kid.l && p.y < kid.t;
    default: return p.x >= kid.l && p.y >= kid.b;
    }
}

static QTreeNode* new_node(const BB& bb, unsigned int level, QTreeNode* parent)
{
    QTreeNode* node = mp_new<QTreeNode>(&mp_treenode);
    node->bb = bb;
    node->level = level;
    // A node's side is 2^level: the root's cell spans 2^levels and each kid spans half its parent.
    node->size = 1u << level;
    node->parent = parent;
    return node;
}

static void free_node(QTreeNode* node) { mp_free(&mp_treenode, node); }

// Detaches each object from this node by clearing its matching _nodes slot, so no object keeps a
// pointer to a freed node. Then it recurses into the kids; the depth is bounded by the root level.
static void destroy_node(QTreeNode* node)
{
    while (QTreeObjectPtr* cell = node->objects) {
        QTreeObject* object = cell->object;
        for (QTreeNode*& slot : object->_nodes) {
            if (slot == node) {
                slot = nullptr;
                break;
            }
        }
        node->objects = cell->next;
        mp_free(&mp_treeobjptr, cell);
    }
    for (QTreeNode* kid : node->kids)
        if (kid)
            destroy_node(kid);
    free_node(node);
}

// Consumes the corners of *c: each goes to the first kid whose test it meets.
static void add_object(QTreeNode* node, QTreeObject* object, Corners* c)
{
    // Recurses from node down to the object's level, splitting the corners among kids on the way.
    // With corners (-8,0) and (0,0) at level 3 under a level-5 root, slot 0 takes the first, slot
    // 3 the second, and each descends alone.
    ASSERT(object->_level <= node->level);
    if (node->level == object->_level) {
        // At the object's level exactly one corner reaches a node, and it must be that node's own
        // lower-left.
        ASSERT(c->n == 1 && c->at[0].x == node->bb.l && c->at[0].y == node->bb.b);
        c->n = 0;
        QTreeObjectPtr* cell = mp_new<QTreeObjectPtr>(&mp_treeobjptr);
        cell->object = object;
        cell->next = node->objects;
        node->objects = cell;
        node->num_objects++;
        // Slots fill in any order: the first free one takes the node, and nothing relies on slot
        // order.
        for (QTreeNode*& slot : object->_nodes) {
            if (!slot) {
                slot = node;
                return;
            }
        }
        fatal_error("No free node slots.");
    }
    int half = static_cast<int>(node->size / 2);
    for (int slot = 0; slot < 4; slot++) {
        QTreeNode* kid = node->kids[slot];
        // A missing kid's box is computed so the corners can be tested before deciding whether to
        // create it.
        BB cell = kid ? kid->bb : quadrant(node->bb, slot, half);
        Corners taken;
        taken.n = 0;
        unsigned int kept = 0;
        // Corners this kid takes move to taken; the rest are compacted to the front of c for later
        // slots.
        for (unsigned int i = 0; i < c->n; i++) {
            if (kid_takes(slot, cell, c->at[i]))
                taken.at[taken.n++] = c->at[i];
            else
                c->at[kept++] = c->at[i];
        }
        c->n = kept;
        if (taken.n == 0)
            continue;
        // A kid is created only when a corner goes to it, so every node lies on a path to a stored
        // object.
        if (!kid)
            kid = node->kids[slot] = new_node(cell, node->level - 1, node);
        add_object(kid, object, &taken);
    }
    // Every corner must have found a kid.
    ASSERT(c->n == 0);
}

// Climbs from node, freeing each empty non-root node and unhooking it from its parent. The root
// (parent null) is never freed, even when empty.
static void remove_node_if_empty(QTreeNode* node)
{
    while (node->parent && !node->objects && !node->kids[0] && !node->kids[1] && !node->kids[2] &&
           !node->kids[3]) {
        QTreeNode* parent = node->parent;
        int slot = 0;
        while (slot < 4 && parent->kids[slot] != node)
            slot++;
        ASSERT(slot < 4);
        parent->kids[slot] = nullptr;
        free_node(node);
        node = parent;
    }
}

// nodes is either the object's own _nodes (remove) or a local copy of the old slots (update). Each
// entry is cleared before its node can be freed.
static void remove_object_from_nodes(QTreeObject* object, QTreeNode* nodes[4])
{
    for (int i = 0; i < 4; i++) {
        QTreeNode* node = nodes[i];
        if (!node)
            continue;
        nodes[i] = nullptr;
        QTreeObjectPtr** link = &node->objects;
        // Walking by link pointer unlinks a head cell and a middle cell the same way.
        while (*link && (*link)->object != object)
            link = &(*link)->next;
        ASSERT(*link != nullptr);
        QTreeObjectPtr* cell = *link;
        *link = cell->next;
        mp_free(&mp_treeobjptr, cell);
        ASSERT(node->num_objects > 0);
        node->num_objects--;
        // May free this node and empty ancestors, but nodes[i] is already cleared, so nothing here
        // touches it again.
        remove_node_if_empty(node);
    }
}

#if KELVARA_VALIDATE
// The object just placed sits in the cells its current box asks for.
static void validate_placement(const QTreeNode* root, const QTreeObject* object)
{
    // Recomputes the cells from the current box and matches each one to a stored node by its
    // lower-left corner.
    Corners c;
    ASSERT(box_cells(root, &object->bb, &c) == object->_level);
    ASSERT(count_nodes(object) == c.n);
    for (unsigned int i = 0; i < c.n; i++) {
        bool found = false;
        for (const QTreeNode* node : object->_nodes)
            found |= node && node->bb.l == c.at[i].x && node->bb.b == c.at[i].y;
        ASSERT(found);
    }
}
#endif

void qtree_init(QTree* tree, unsigned int levels)
{
    ASSERT(tree != nullptr);
    ASSERT(levels >= 1 && levels <= QTREE_LEVELS_MAX);
    // levels 3 gives h = 4, a root cell from -4 to 4 with size 8 and level 3. The cap of 20 keeps
    // these shifts well inside int.
    int h = 1 << (levels - 1);
    tree->root = new_node({-h, -h, h, h}, levels, nullptr);
}

void qtree_destroy(QTree* tree)
{
    ASSERT(tree != nullptr && tree->root != nullptr);
    // Frees every node and list cell and clears the _nodes slots that point at them.
    destroy_node(tree->root);
    tree->root = nullptr;
}

void qtree_obj_init(QTreeObject* object, void* ptr)
{
    ASSERT(object != nullptr && ptr != nullptr);
    *object = {};
    object->ptr = ptr;
    object->_level = QTREE_NOT_STORED;
}

void qtree_add(QTree* tree, QTreeObject* object)
{
    ASSERT(tree != nullptr && tree->root != nullptr && object != nullptr);
    ASSERT(object->ptr != nullptr);
    ASSERT(!object->stored && !object->_visited);
    ASSERT(object->_level == QTREE_NOT_STORED);
    ASSERT(count_nodes(object) == 0);
    ASSERT(bb_valid(object->bb));
    // Must precede box_cells.
    check_inside(tree->root, object);

    Corners c;
    // _level is set before add_object, which uses it as the depth at which to file the object.
    object->_level = box_cells(tree->root, &object->bb, &c);
    add_object(tree->root, object, &c);
    ASSERT(count_nodes(object) > 0);
    object->stored = 1;
#if KELVARA_VALIDATE
    validate_placement(tree->root, object);
    qtree_validate(tree);
#endif
}

void qtree_update(QTree* tree, QTreeObject* object)
{
    ASSERT(tree != nullptr && tree->root != nullptr && object != nullptr);
    ASSERT(object->stored && !object->_visited);
    ASSERT(count_nodes(object) > 0);
    ASSERT(object->_level <= tree->root->level);
    ASSERT(bb_valid(object->bb));
    check_inside(tree->root, object);

    Corners c;
    unsigned int level = box_cells(tree->root, &object->bb, &c);
    QTreeNode* old[4];
    // The old slots move to a local array, so add_object finds free slots in the object.
    for (int i = 0; i < 4; i++) {
        old[i] = object->_nodes[i];
        object->_nodes[i] = nullptr;
    }

    // When the level is unchanged, nodes whose cell is still touched keep their list cells
    // untouched; only corners with no matching old node are added. A box moving right across one
    // cell line keeps one node and adds one.
    if (level == object->_level) {
        unsigned int kept = 0;
        Corners fresh;
        fresh.n = 0;
        for (unsigned int i = 0; i < c.n; i++) {
            int j = 0;
            // At a single level a lower-left corner identifies a cell, so matching on it is
            // enough.
            while (j < 4 && !(old[j] && old[j]->bb.l == c.at[i].x && old[j]->bb.b == c.at[i].y))
                j++;
            if (j < 4) {
                object->_nodes[kept++] = old[j];
                old[j] = nullptr;
            } else {
                fresh.at[fresh.n++] = c.at[i];
            }
        }
        unsigned int added = fresh.n;
        if (added)
            add_object(tree->root, object, &fresh);
        ASSERT(count_nodes(object) == kept + added);
    } else {
        object->_level = level;
        add_object(tree->root, object, &c);
    }
    // Only the old nodes not reused above remain here to be unlinked and pruned.
    remove_object_from_nodes(object, old);
    ASSERT(count_nodes(object) > 0);
#if KELVARA_VALIDATE
    validate_placement(tree->root, object);
    qtree_validate(tree);
#endif
}

void qtree_remove(QTree* tree, QTreeObject* object)
{
    ASSERT(tree != nullptr && tree->root != nullptr && object != nullptr);
    ASSERT(object->stored && !object->_visited);
    ASSERT(count_nodes(object) > 0);
    ASSERT(object->_level <= tree->root->level);
    remove_object_from_nodes(object, object->_nodes);
    // With stored 0 and _level reset, the object passes qtree_add's checks again.
    object->stored = 0;
    object->_level = QTREE_NOT_STORED;
#if KELVARA_VALIDATE
    qtree_validate(tree);
#endif
}

// Returns 1 as soon as the results are full and another unvisited object turns up, so exactly
// max_results hits return 0. Objects are taken for their node's cell, not their own box, so
// results are candidates the caller still has to test.
static int lookup_objects(const QTreeNode* node, const BB* bb, QTreeObject** result,
                          unsigned int max_results, unsigned int* num_results)
{
    for (const QTreeObjectPtr* cell = node->objects; cell; cell = cell->next) {
        QTreeObject* object = cell->object;
        ASSERT(object->ptr != nullptr);
        // An object in two or four nodes is returned only once.
        if (object->_visited)
            continue;
        if (*num_results == max_results)
            return 1;
        result[(*num_results)++] = object;
        object->_visited = 1;
    }
    for (const QTreeNode* kid : node->kids) {
        if (!kid)
            continue;
        // Once a kid lies wholly inside the query, its subtree skips the overlap tests.
        const BB* sub = nullptr; // everything below a kid inside the query is wanted
        if (bb) {
            if (!bb_overlap(&kid->bb, bb))
                continue;
            if (!bb_inside(&kid->bb, bb))
                sub = bb;
        }
        if (lookup_objects(kid, sub, result, max_results, num_results))
            return 1;
    }
    return 0;
}

int qtree_lookup(const QTree* tree, const BB* bb, QTreeObject** result, unsigned int max_results,
                 unsigned int* num_results)
{
    ASSERT(tree != nullptr && tree->root != nullptr);
    ASSERT(bb != nullptr && result != nullptr && num_results != nullptr);
    ASSERT(bb_valid(*bb));
    *num_results = 0;
    // A query outside the root cell returns 0 results and 0.
    if (!bb_overlap(bb, &tree->root->bb))
        return 0;
    int overflow = lookup_objects(tree->root, bb, result, max_results, num_results);
    // Clears the marks on every returned object; update and remove assert that _visited is zero.
    for (unsigned int i = 0; i < *num_results; i++)
        result[i]->_visited = 0;
    return overflow;
}

// Bit i is set when _nodes[i] holds a node; validate_walk compares it with the bits it collects
// shifted up by one.
static unsigned int slot_mask(const QTreeObject* object)
{
    unsigned int mask = 0;
    for (int i = 0; i < 4; i++)
        if (object->_nodes[i])
            mask |= 1u << i;
    return mask;
}

// The first walk checks each node and lets every (node, object) pair set the bit of its _nodes slot
// in the object's _visited, above bit 0, the lookup mark. A second bit for one slot means two list
// cells; after the walk the bits must equal the set slots, which makes slots and lists agree both
// ways. The second walk checks and clears the bits.
static void validate_walk(const QTreeNode* node, bool second)
{
    for (const QTreeObjectPtr* cell = node->objects; cell; cell = cell->next) {
        QTreeObject* object = cell->object;
        if (second) {
            if (object->_visited) {
                // Only the first list cell of an object checks and clears its bits; later cells of
                // the same object see 0 and skip it.
                ASSERT(static_cast<unsigned int>(object->_visited) == slot_mask(object) << 1);
                object->_visited = 0;
            }
            continue;
        }
        ASSERT(object != nullptr && object->ptr != nullptr);
        // Objects sit only at their own level.
        ASSERT(object->stored == 1 && object->_level == node->level);
        ASSERT((object->_visited & 1) == 0);
        int slot = -1;
        for (int i = 0; i < 4; i++) {
            if (object->_nodes[i] == node) {
                ASSERT(slot < 0);
                slot = i;
            }
        }
        ASSERT(slot >= 0);
        // A bit already set means two list cells for one slot.
        ASSERT((object->_visited & (2 << slot)) == 0);
        object->_visited |= 2 << slot;
    }
    if (!second) {
        unsigned int n = 0;
        for (const QTreeObjectPtr* cell = node->objects; cell; cell = cell->next)
            n++;
        ASSERT(n == node->num_objects);
    }
    for (int slot = 0; slot < 4; slot++) {
        const QTreeNode* kid = node->kids[slot];
        if (!kid)
            continue;
        if (!second) {
            ASSERT(node->level > 0 && kid->parent == node && kid->level == node->level - 1);
            ASSERT(kid->size == 1u << kid->level && kid->size == node->size / 2);
            BB q = quadrant(node->bb, slot, static_cast<int>(kid->size));
            ASSERT(kid->bb.l == q.l && kid->bb.b == q.b && kid->bb.r == q.r && kid->bb.t == q.t);
            int s = static_cast<int>(kid->size);
            // Each kid is aligned to its size, so at size 4 its left and bottom edges are
            // multiples of 4.
            ASSERT(kid->bb.l % s == 0 && kid->bb.b % s == 0);
            ASSERT(kid->bb.r - kid->bb.l == s && kid->bb.t - kid->bb.b == s);
            // No empty non-root node survives, as remove_node_if_empty guarantees.
            ASSERT(kid->objects || kid->kids[0] || kid->kids[1] || kid->kids[2] || kid->kids[3]);
        }
        validate_walk(kid, second);
    }
}

void qtree_validate(const QTree* tree)
{
    ASSERT(tree != nullptr && tree->root != nullptr);
    const QTreeNode* root = tree->root;
    ASSERT(root->parent == nullptr);
    ASSERT(root->level >= 1 && root->level <= QTREE_LEVELS_MAX);
    ASSERT(root->size == 1u << root->level);
    int h = 1 << (root->level - 1);
    ASSERT(root->bb.l == -h && root->bb.b == -h && root->bb.r == h && root->bb.t == h);
    // Both walks must run and in this order, since the first leaves bits in _visited that lookups
    // rely on being zero.
    validate_walk(root, false);
    validate_walk(root, true);
}
