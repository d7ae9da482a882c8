-- The levels, as plain data that scenery.lua, coins.lua and hero.lua turn into objects.
--
-- World units are pixels with y pointing up; the bottom of the ground is y = 0. The hero's
-- jump rises about 120 pixels and carries him about 160 pixels across, so every platform is
-- at most 96 pixels above something he can stand on.
--   width      the level spans x = 0 .. width (walls stand at both ends)
--   start      where the hero appears (the middle of his feet)
--   ground     {from x, to x, top y}: solid earth, 32-pixel multiples; gaps are pits
--   platforms  {left x, top y, planks}: wooden planks 32 pixels wide, which the hero jumps up
--              through and lands on
--   coins      {x, y}: coin centres
--   fire       x of the camp fire, which stands on the ground and crackles
--   theme      the pictures of the sky and the colours that tint each layer (nil: as drawn)
return {
    {
        title = "title-1.png",
        width = 3200,
        start = {96, 160},
        ground = {
            {0, 736, 64}, {736, 928, 128}, {928, 1280, 64}, {1408, 2080, 64},
            {2080, 2272, 160}, {2272, 2656, 64}, {2784, 3200, 64},
        },
        platforms = {
            {288, 160, 3}, {448, 256, 3}, {1088, 160, 3}, {1296, 192, 3}, {1600, 176, 3},
            {1760, 272, 3}, {1920, 368, 3}, {2400, 160, 4}, {2688, 160, 3}, {2944, 160, 3},
        },
        coins = {
            {336, 196}, {496, 292}, {640, 84}, {832, 148}, {1136, 196}, {1344, 228},
            {1648, 212}, {1808, 308}, {1968, 404}, {2176, 180}, {2432, 196}, {2496, 196},
            {2736, 196}, {2992, 196}, {3136, 84},
        },
        fire = 1500,
        theme = {sky = "sky-day.png", background = {r = 0.77, g = 0.92, b = 1}},
    },
    {
        title = "title-2.png",
        width = 3200,
        start = {96, 160},
        ground = {
            {0, 480, 64}, {608, 960, 64}, {960, 1152, 160}, {1152, 1408, 64}, {1568, 1888, 96},
            {2048, 2400, 64}, {2400, 2560, 128}, {2560, 2752, 192}, {2880, 3200, 64},
        },
        platforms = {
            {224, 160, 3}, {512, 144, 2}, {736, 160, 3}, {1024, 256, 3}, {1440, 160, 3},
            {1664, 192, 3}, {1920, 176, 3}, {2176, 160, 3}, {2304, 256, 2}, {2784, 240, 3},
            {3008, 160, 3},
        },
        coins = {
            {272, 196}, {416, 84}, {544, 180}, {784, 196}, {1056, 180}, {1072, 292},
            {1488, 196}, {1712, 228}, {1968, 212}, {2224, 196}, {2336, 292}, {2656, 212},
            {2832, 276}, {3056, 196}, {3176, 84},
        },
        fire = 1280,
        theme = {
            sky = "sky-dusk.png",
            background = {r = 1, g = 0.7, b = 0.42},
            sun = {r = 1, g = 0.55, b = 0.35},
            clouds = {r = 1, g = 0.72, b = 0.72},
            mountains = {r = 0.72, g = 0.52, b = 0.74},
            hills = {r = 0.5, g = 0.5, b = 0.7},
            ground = {r = 0.8, g = 0.72, b = 0.86},
        },
    },
}
