// Parallax planes: layers that scroll at their own rate behind or before a world.
#include <cstring>

#include "kelvara.h"
#include "mem.h"

void parallax_free(Parallax* px)
{
    body_destroy(&px->body);
    memset(px, 0, sizeof *px);
    mp_free(&mp_parallax, px);
}
