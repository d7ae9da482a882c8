// The quad tree that indexes a world's tiles and shapes by integer box.
#pragma once

#include "geometry.h"

struct QTreeNode;

// Embedded (as field `go`) in every indexed item; the tree stores pointers to it.
struct QTreeObject {
    void* ptr;          // the item that embeds this record
    BB bb;              // owner writes it before qtree_add / qtree_update
    int stored;         // 1 while in a tree
    QTreeNode* _nodes[4];
    unsigned int _level; // (unsigned)-1 when not stored
    int _visited;        // set only while a lookup has already returned it
};

struct QTreeObjectPtr {
    QTreeObject* object;
    QTreeObjectPtr* next;
};

struct QTreeNode {
    QTreeObjectPtr* objects;
    unsigned int num_objects;
    BB bb;
    unsigned int level;
    unsigned int size;
    QTreeNode* parent;
    QTreeNode* kids[4]; // 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right
};

struct QTree {
    QTreeNode* root;
};

constexpr unsigned int QTREE_LEVELS_MAX = 20;
constexpr unsigned int QTREE_NOT_STORED = static_cast<unsigned int>(-1);

void qtree_init(QTree* tree, unsigned int levels);
void qtree_destroy(QTree* tree);
void qtree_obj_init(QTreeObject* object, void* ptr);
void qtree_add(QTree* tree, QTreeObject* object);
void qtree_update(QTree* tree, QTreeObject* object);
void qtree_remove(QTree* tree, QTreeObject* object);
int qtree_lookup(const QTree* tree, const BB* bb, QTreeObject** result, unsigned int max_results,
                 unsigned int* num_results);

// Walks the whole tree and asserts every invariant; for tests and validating builds.
void qtree_validate(const QTree* tree);
