// Script tools for editors: the shape under a point, and a shape written back as script.
#include <climits>
#include <cstdio>
#include <cstring>

#include "eapi_internal.h"
#include "physics.h"
#include "str.h"
#include "world.h"

static constexpr unsigned int SELECT_CANDIDATES_MAX = 100;

int eapi_SelectShape(lua_State* L)
{
    int n = lua_gettop(L);
    EAPI_ASSERT(n >= 2 && n <= 3, "Invalid number of arguments (%d).", n);
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    luaL_checktype(L, 2, LUA_TTABLE);
    CHECK_OBJ(World, world, 1, OBJTYPE_WORLD);
    vect_i p = L_getstk_vect_i(L, 2);

    const Group* group = nullptr;
    if (n == 3 && !lua_isnil(L, 3)) {
        luaL_checktype(L, 3, LUA_TSTRING);
        Group* g = nullptr;
        HASH_FIND_STR(world->groups, lua_tostring(L, 3), g);
        if (!g)
            return 0;
        group = g;
    }

    // Clamped like every box in the tree, so a point at the int limits cannot overflow.
    BB query = bb_clamped(int64_t{p.x} - 1, int64_t{p.y} - 1, 2, 2);
    QTreeObject* candidates[SELECT_CANDIDATES_MAX];
    unsigned int num = 0;
    int too_many = qtree_lookup(&world->shape_tree, &query, candidates, SELECT_CANDIDATES_MAX, &num);
    EAPI_ASSERT(!too_many, "Too many shapes in SelectShape().");

    for (unsigned int i = 0; i < num; i++) {
        Shape* s = static_cast<Shape*>(candidates[i]->ptr);
        ASSERT(s != nullptr && s->objtype == OBJTYPE_SHAPE);
        if (group && s->group != group->id)
            continue;
        // The tree returns whatever shares a node with the query: test the box itself.
        if (!bb_overlap(&query, &candidates[i]->bb))
            continue;
        lua_pushlightuserdata(L, s);
        return 1;
    }
    return 0;
}

static const char* group_name(const World* world, unsigned int id)
{
    const Group *g, *tmp;
    HASH_ITER(hh, world->groups, g, tmp) {
        if (g->id == id)
            return g->name;
    }
    ASSERT(!"the group of a live shape exists in its world");
    return nullptr;
}

int eapi_Dump(lua_State* L)
{
    CHECK_OBJ(Shape, s, 1, OBJTYPE_SHAPE);
    const Body* body = s->body;
    if (!body)
        EAPI_FAIL("[Lua] %sExpected %s, got NULL.", L_objtype_name(OBJTYPE_BODY));
    if (body->objtype != OBJTYPE_BODY)
        EAPI_FAIL("[Lua] %sExpected %s, got %s.", L_objtype_name(OBJTYPE_BODY),
                  L_objtype_name(body->objtype));

    const char* prefix = "";
    size_t prefix_len = 0;
    if (lua_gettop(L) >= 2 && !lua_isnil(L, 2)) {
        if (!lua_isstring(L, 2)) // strings and numbers have a text form
            luaL_typerror(L, 2, "string");
        prefix = lua_tostring(L, 2);
        prefix_len = strlen(prefix); // the text ends at an embedded zero, as a String does
        RECHECK_OBJ(s, OBJTYPE_SHAPE); // a number's text is a new string: a finalizer may run
    }

    // Everything after the prefix, at most about 140 characters; the text is finished and
    // its length checked before any heap string exists, since the checks raise.
    char tail[STR_MAX_SIZE];
    int geometry_len = 0;
    char geometry[100];
    switch (s->shape_type) {
    case SHAPE_CIRCLE:
        geometry_len = snprintf(geometry, sizeof geometry, "{{%d, %d}, %u},",
                                s->shape.circle.offset.x, s->shape.circle.offset.y,
                                s->shape.circle.radius);
        break;
    case SHAPE_RECTANGLE:
        geometry_len = snprintf(geometry, sizeof geometry, "{l=%d,r=%d,b=%d,t=%d},",
                                s->shape.rect.l, s->shape.rect.r, s->shape.rect.b,
                                s->shape.rect.t);
        break;
    default: PLAIN_ERROR("Unknown shape type: %d.", s->shape_type);
    }
    ASSERT(geometry_len > 0 && static_cast<size_t>(geometry_len) < sizeof geometry);
    int tail_len = snprintf(tail, sizeof tail, "eapi.NewShape(%snil,%s\"%s\")",
                            body == &body->world->static_body ? "staticBody," : "?,", geometry,
                            group_name(body->world, s->group));
    ASSERT(tail_len > 0 && static_cast<size_t>(tail_len) < sizeof tail);

    size_t len = prefix_len + static_cast<size_t>(tail_len);
    EAPI_ASSERT(len < STR_MAX_SIZE,
                "Dump prefix too long: the text would have %d characters, at most %d fit.",
                static_cast<int>(len < INT_MAX ? len : INT_MAX),
                static_cast<int>(STR_MAX_SIZE - 1));

    String text;
    str_init(&text);
    str_append_cstr(&text, prefix);
    str_append_cstr(&text, tail);
    char out[STR_MAX_SIZE];
    memcpy(out, text.data, text.size);
    str_setsz(&text, 1); // released before the push, which may raise on lack of memory
    lua_pushlstring(L, out, len);
    return 1;
}
