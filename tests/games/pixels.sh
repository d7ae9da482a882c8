# What the engine draws: pictures saved with KELVARA_SCREENSHOT and checked pixel by pixel.
. "$(dirname "$0")/lib/common.sh"

GAME=$(new_game pixels)
SHOT="$TEST_TMP/shot.png"
# A 320 x 240 screen in a 320 x 240 window: world (0, 0) is pixel (160, 120) from the
# bottom, so a point (x, y) of the world is column 160 + x and row 119 - y of the image.
convert -size 16x16 xc:'#ff0000' "$GAME/red.png"
convert -size 16x16 xc:'#00ff00' "$GAME/green.png"
convert -size 16x16 xc:white "$GAME/white.png"
# Left half red, right half blue; top half red, bottom half blue.
convert -size 8x16 xc:'#ff0000' -size 8x16 xc:'#0000ff' +append "$GAME/lr.png"
convert -size 16x8 xc:'#ff0000' -size 16x8 xc:'#0000ff' -append "$GAME/tb.png"

# pixel X Y: the colour at column X, row Y (from the top) of the last screenshot.
pixel() { convert "$SHOT" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:; }

# expect_pixel X Y R,G,B [TOLERANCE]
expect_pixel() {
    local got want=$3 tol=${4:-2}
    got=$(pixel "$1" "$2")
    IFS=, read -r r g b <<< "$got"
    IFS=, read -r wr wg wb <<< "$want"
    for pair in "$r $wr" "$g $wg" "$b $wb"; do
        set -- $pair
        if [ $(( $1 > $2 ? $1 - $2 : $2 - $1 )) -gt "$tol" ]; then
            fail "pixel at $X,$Y is $got, expected $want"; return
        fi
    done
}

# scene LUA: runs a game whose first.lua makes world w and camera cam, then LUA; saves
# the picture of the third frame.
scene() {
    cat > "$GAME/script/first.lua" <<LUA
w = eapi.NewWorld("w", 10, 12)
cam = eapi.NewCamera(w, nil, nil, nil)
eapi.SetBackgroundColor(w, {r = 0, g = 0, b = 1})
function sprite(file) return eapi.NewSpriteList(file, {l = 0, r = 16, b = 16, t = 0}) end
$1
LUA
    KELVARA_FRAMES=${FRAMES:-3} KELVARA_SCREENSHOT="$SHOT" run_game "$GAME" "${@:2}"
    expect_status 0
}

case_ "background colour and a tile at its place"
scene 'eapi.NewTile(eapi.NewBody(w, {0, 0}), {0, 0}, nil, sprite("red.png"), 0)'
expect_log "Saved the last picture to $SHOT (KELVARA_SCREENSHOT)."
X=5 Y=5 expect_pixel 5 5 0,0,255
X=164 Y=110 expect_pixel 164 110 255,0,0       # inside the tile: world (4, 9)
X=175 Y=104 expect_pixel 175 104 255,0,0       # its top-right pixel: world (15, 15)
X=176 Y=110 expect_pixel 176 110 0,0,255       # one right of it
X=164 Y=120 expect_pixel 164 120 0,0,255       # one below it

case_ "higher depth draws on top, whatever the order of creation"
scene 'local b = eapi.NewBody(w, {0, 0})
eapi.NewTile(b, {0, 0}, nil, sprite("green.png"), 2)
eapi.NewTile(b, {8, 0}, nil, sprite("red.png"), 1)'
X=170 Y=110 expect_pixel 170 110 0,255,0       # overlap: green (depth 2) wins
X=180 Y=110 expect_pixel 180 110 255,0,0

case_ "flips mirror the frame"
scene 'local b = eapi.NewBody(w, {0, 0})
local plain = eapi.NewTile(b, {-40, 0}, nil, sprite("lr.png"), 0)
local fx = eapi.NewTile(b, {0, 0}, nil, sprite("lr.png"), 0)
eapi.SetAttributes(fx, {flip = {true, false}})
local fy = eapi.NewTile(b, {40, 0}, nil, sprite("tb.png"), 0)
eapi.SetAttributes(fy, {flip = {false, true}})
local both = eapi.NewTile(b, {80, 0}, nil, sprite("tb.png"), 0)
eapi.SetAttributes(both, {flip = {true, true}})'
X=122 Y=110 expect_pixel 122 110 255,0,0        # plain: red on the left
X=132 Y=110 expect_pixel 132 110 0,0,255
X=162 Y=110 expect_pixel 162 110 0,0,255        # flipped left to right: blue on the left
X=172 Y=110 expect_pixel 172 110 255,0,0
X=204 Y=106 expect_pixel 204 106 0,0,255        # flipped top to bottom: blue on top
X=204 Y=116 expect_pixel 204 116 255,0,0
X=244 Y=106 expect_pixel 244 106 0,0,255        # both flips: half a turn
X=244 Y=116 expect_pixel 244 116 255,0,0

case_ "a quarter turn rotates about the body's position"
scene 'local t = eapi.NewTile(eapi.NewBody(w, {0, 0}), {0, 0}, {32, 16}, sprite("lr.png"), 0)
eapi.SetAttributes(t, {angle = math.pi / 2})'
# Corners (0,0) (32,0) (32,16) (0,16) turn to (0,0) (0,32) (-16,32) (-16,0): the tile now
# covers x -16..0 and y 0..32, its left (red) half at the bottom.
X=152 Y=112 expect_pixel 152 112 255,0,0       # world (-8, 7)
X=152 Y=96 expect_pixel 152 96 0,0,255         # world (-8, 23)
X=168 Y=112 expect_pixel 168 112 0,0,255       # world (8, 7): background

case_ "a multiply tile multiplies what is under it"
scene 'eapi.SetBackgroundColor(w, {r = 1, g = 1, b = 1})
local t = eapi.NewTile(eapi.NewBody(w, {0, 0}), {0, 0}, nil, sprite("white.png"), 0)
eapi.SetAttributes(t, {multiply = true, color = {r = 1, g = 0.5, b = 0}})'
X=168 Y=112 expect_pixel 168 112 255,127,0 3
X=5 Y=5 expect_pixel 5 5 255,255,255

case_ "letterbox bars when the window is wider than the screen"
sed -i 's/windowWidth = 320/windowWidth = 640/' "$GAME/config.lua"
scene 'eapi.SetBackgroundColor(w, {r = 0, g = 1, b = 0})'
X=40 Y=120 expect_pixel 40 120 0,0,0           # bar on the left
X=600 Y=120 expect_pixel 600 120 0,0,0         # bar on the right
X=320 Y=120 expect_pixel 320 120 0,255,0
X=165 Y=120 expect_pixel 165 120 0,255,0       # the picture spans 160 .. 480
sed -i 's/windowWidth = 640/windowWidth = 320/' "$GAME/config.lua"

case_ "after SwitchFramebuffer the picture stays frozen"
FRAMES=20 scene 'eapi.SetBackgroundColor(w, {r = 1, g = 0, b = 0})
eapi.__NewTimer(w, 0.05, eapi.register(function()
    eapi.SwitchFramebuffer()
    eapi.SetBackgroundColor(w, {r = 0, g = 1, b = 0})
end))'
X=5 Y=5 expect_pixel 5 5 255,0,0

case_ "a transition ends on the live picture"
cat > "$GAME/script/first.lua" <<'LUA'
w = eapi.NewWorld("w", 10, 12)
cam = eapi.NewCamera(w, nil, nil, nil)
eapi.SetBackgroundColor(w, {r = 1, g = 0, b = 0})
eapi.__NewTimer(w, 0.05, eapi.register(function()
    eapi.SwitchFramebuffer()
    eapi.SetBackgroundColor(w, {r = 0, g = 1, b = 0})
    eapi.FadeFramebuffer(1)
end))
-- Transitions run on the real clock: wait a full second of it.
eapi.__NewTimer(w, 1.2, eapi.register(function() eapi.Quit() end))
LUA
KELVARA_FRAME_MS= KELVARA_SCREENSHOT="$SHOT" run_game "$GAME"
expect_status 0
X=5 Y=5 expect_pixel 5 5 0,255,0

finish
