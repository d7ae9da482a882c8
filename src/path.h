// Paths: point lists that bodies can follow.
#pragma once

struct Path {
    int objtype;
};
