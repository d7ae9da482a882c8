# Malformed inputs: broken image and sound files, configuration values of the wrong kind or
# out of reach, scripts that do not compile, a game directory that cannot be read. Each ends
# with its own ERROR line and status 134, or with the configuration's PANIC and status 1 -
# never with another signal.
. "$(dirname "$0")/lib/common.sh"

# The exit status must be one of the documented ones: 0, 1 or 134 (abort).
expect_clean_end() {
    case "$STATUS" in
    0 | 1 | 134) ;;
    *) fail "exit status $STATUS: a signal other than SIGABRT" ;;
    esac
    expect_no_log "AddressSanitizer"
    expect_no_log "runtime error:"
}

GAME=$(new_game malformed)
convert -size 16x16 xc:red "$GAME/good.png"
head -c 100 "$GAME/good.png" > "$GAME/truncated.png"
printf 'this is not an image at all' > "$GAME/text.png"
: > "$GAME/empty.png"
# A BMP header with a width of 0.
printf 'BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x00\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
    > "$GAME/zero_width.bmp"

# Each row: the file, the line that ends the run.
while IFS='|' read -r file line; do
    case_ "a broken image: $file"
    cat > "$GAME/script/first.lua" <<LUA
eapi.NewCamera(eapi.NewWorld("w", 10, 8), nil, nil, nil)
eapi.NewSpriteList("$file", {l = 0, r = 1, b = 1, t = 0})
print("not reached")
LUA
    run_game "$GAME"
    expect_status 134
    expect_line "$line"
    expect_clean_end
done <<ROWS
truncated.png|ERROR: [SDL_image] Error reading the PNG file..
text.png|ERROR: [SDL_image] Unsupported image format.
empty.png|ERROR: [SDL_image] Unsupported image format.
zero_width.bmp|ERROR: [SDL_image] BMP file with bad dimensions (0x4).
ROWS

sox -n -r 22050 -b 16 -c 1 "$GAME/good.wav" synth 0.1 sine 440
head -c 60 "$GAME/good.wav" > "$GAME/truncated.wav"
printf 'this is not a sound at all' > "$GAME/text.wav"
while IFS='|' read -r file line; do
    case_ "a broken sound: $file"
    cat > "$GAME/script/first.lua" <<LUA
eapi.NewCamera(eapi.NewWorld("w", 10, 8), nil, nil, nil)
eapi.PlaySound(false, "$file")
print("not reached")
LUA
    run_game "$GAME"
    expect_status 134
    expect_line "$line"
    expect_clean_end
done <<ROWS
truncated.wav|ERROR: Could not load sound: Error reading from datastream.
text.wav|ERROR: Could not load sound: Unrecognized sound file type.
ROWS

# Entry scripts that do not load.
while IFS='|' read -r text line; do
    case_ "a first.lua that does not load: $line"
    printf '%b' "$text" > "$GAME/script/first.lua"
    run_game "$GAME"
    expect_status 134
    expect_line "$line"
    expect_clean_end
done <<'ROWS'
local x = = 1|ERROR: [Lua] script/first.lua:1: unexpected symbol near '='
\x1bLua garbage|ERROR: [Lua] script/first.lua: bad header in precompiled chunk
ROWS
case_ "a first.lua that is a directory"
rm "$GAME/script/first.lua"
mkdir "$GAME/script/first.lua"
run_game "$GAME"
expect_status 134
expect_line "ERROR: [Lua] cannot read script/first.lua: Is a directory"
rmdir "$GAME/script/first.lua"

# Keys of the wrong kind that config.sh leaves out; each stops at its own key.
BASE='fullscreen = false, forceNative = false, gameSpeed = 0, windowWidth = 320, windowHeight = 240, screenWidth = 320, screenHeight = 240, screenBPP = 0, name = "x", version = "1", frequency = 22050, channels = 8, chunksize = 512, stereo = true'
cat > "$GAME/script/first.lua" <<'LUA'
local w = eapi.NewWorld("w", 10, 8)
local data = eapi.GetData(eapi.NewCamera(w, nil, nil, nil))
print("mouse", data.mousePos.x, data.mousePos.y)
eapi.NewTimer(w, 0.05, eapi.Quit) -- after the first frame is drawn
LUA
while IFS='|' read -r key value kind type text cond; do
    case_ "config key of the wrong kind: $key = $value"
    echo "Cfg = { $BASE, $key = $value }" > "$GAME/config.lua"
    run_game "$GAME"
    expect_status 1
    expect_line "config.lua: Cfg.$key must be $kind, not $type."
    expect_line "PANIC: unprotected error in call to Lua API ([Lua] Assertion ($cond) failed: $text)"
    expect_clean_end
done <<'ROWS'
forceNative|0|true or false|number|Boolean value expected.|lua_isboolean(cfg_L, -1)
windowWidth|"wide"|a number|string|Integer expected|lua_isnumber(cfg_L, -1)
windowHeight|{}|a number|table|Integer expected|lua_isnumber(cfg_L, -1)
screenWidth|true|a number|boolean|Integer expected|lua_isnumber(cfg_L, -1)
screenHeight|"tall"|a number|string|Integer expected|lua_isnumber(cfg_L, -1)
frequency|"high"|a number|string|Integer expected|lua_isnumber(cfg_L, -1)
channels|{}|a number|table|Integer expected|lua_isnumber(cfg_L, -1)
chunksize|false|a number|boolean|Integer expected|lua_isnumber(cfg_L, -1)
stereo|"yes"|true or false|string|Boolean value expected.|lua_isboolean(cfg_L, -1)
ROWS

case_ "a window width or height of 0 takes the desktop's, and the mouse has a place in it"
for size in "windowWidth = 0" "windowHeight = 0"; do
    echo "Cfg = { $BASE, $size }" > "$GAME/config.lua"
    run_game "$GAME"
    expect_status 0
    expect_out "mouse"
    expect_clean_end
done

case_ "a screen larger than a texture stops with its reason"
echo "Cfg = { $BASE, screenWidth = 100000000 }" > "$GAME/config.lua"
run_game "$GAME"
expect_status 134
expect_log "ERROR: [OpenGL] A screen of 100000000x240 pixels does not fit in a texture"
expect_clean_end

case_ "a game directory that cannot be read"
if [ "$(id -u)" -eq 0 ]; then
    echo "skipped: running as root, whom permissions do not stop"
else
    echo "Cfg = { $BASE }" > "$GAME/config.lua"
    chmod 000 "$GAME"
    run_game "$GAME"
    chmod 755 "$GAME"
    expect_status 134
    expect_log "ERROR: Could not change working directory to $GAME: Permission denied"
    chmod 000 "$GAME/config.lua"
    run_game "$GAME"
    chmod 644 "$GAME/config.lua"
    expect_status 134
    expect_line "ERROR: [Lua] cannot open config.lua: Permission denied"
fi

finish
