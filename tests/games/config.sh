# The configuration file: required keys, kinds, defaults and the ways it can fail.
. "$(dirname "$0")/lib/common.sh"

GAME=$(new_game cfg)
BASE='fullscreen = false, forceNative = false, gameSpeed = 0, windowWidth = 320, windowHeight = 240, screenBPP = 0, name = "x", version = "1", frequency = 22050, channels = 8, chunksize = 512, stereo = true'

# with_cfg TEXT: config.lua holding Cfg = { TEXT }.
with_cfg() { echo "Cfg = { $1 }" > "$GAME/config.lua"; }

case_ "a missing config.lua aborts with the script library's message"
rm -f "$GAME/config.lua"
run_game "$GAME"
expect_status 134
expect_line "ERROR: [Lua] cannot open config.lua: No such file or directory"

case_ "a config.lua with a syntax error aborts"
echo 'Cfg = {' > "$GAME/config.lua"
run_game "$GAME"
expect_status 134
expect_line "ERROR: [Lua] config.lua:2: unexpected symbol near '<eof>'"

case_ "a config.lua that raises an error aborts after its traceback"
echo 'error("broken config")' > "$GAME/config.lua"
run_game "$GAME"
expect_status 134
expect_line "cfg_error_handler():"
expect_line "ERROR: [Lua] config.lua:1: broken config"

# Each row: the Cfg fields, the getter's text and the condition it names.
while IFS='|' read -r fields text cond; do
    case_ "wrong or missing key: $fields"
    with_cfg "$fields"
    run_game "$GAME"
    expect_status 1
    expect_log "Assertion failed in src/config:"
    expect_line "PANIC: unprotected error in call to Lua API ([Lua] Assertion ($cond) failed: $text)"
    expect_log "config.lua: Cfg."
done <<ROWS
forceNative = false, gameSpeed = 0, windowWidth = 320, windowHeight = 240, screenBPP = 0, name = "x", version = "1"|Boolean value expected.|lua_isboolean(cfg_L, -1)
fullscreen = 1, forceNative = false, gameSpeed = 0, windowWidth = 320, windowHeight = 240, screenBPP = 0, name = "x", version = "1"|Boolean value expected.|lua_isboolean(cfg_L, -1)
$BASE, gameSpeed = "fast"|Integer expected|lua_isnumber(cfg_L, -1)
$BASE, FPSUpdateInterval = {}|Integer expected|lua_isnumber(cfg_L, -1)
$BASE, defaultShapeColor = 5|Table expected.|lua_istable(cfg_L, -1)
$BASE, screenBPP = "deep"|Integer expected|lua_isnumber(cfg_L, -1)
$BASE, name = {}|String expected.|lua_isstring(cfg_L, -1)
$BASE, version = true|String expected.|lua_isstring(cfg_L, -1)
$BASE, printExtensions = "yes"|Boolean value expected.|lua_isboolean(cfg_L, -1)
ROWS

case_ "with a working mixer the audio keys are required"
with_cfg "${BASE/frequency = 22050, /}"
run_game "$GAME"
expect_status 1
expect_line "config.lua: Cfg.frequency must be a number, not nil."
expect_line "PANIC: unprotected error in call to Lua API ([Lua] Assertion (lua_isnumber(cfg_L, -1)) failed: Integer expected)"
case_ "a config.lua without Cfg fails at the first lookup"
echo 'Settings = {}' > "$GAME/config.lua"
run_game "$GAME"
expect_status 1
expect_log "PANIC: unprotected error in call to Lua API (attempt to index a nil value)"

case_ "accepted forms: truncated numbers, numeric strings, numbers as text, literal %s"
with_cfg "$BASE, gameSpeed = 2.9, windowWidth = '640', name = 12, version = '%s%n', printExtensions = true"
run_game "$GAME"
expect_status 0
expect_line "12 version: %s%n"
expect_log "OpenGL extensions: "

case_ "a name over 999 characters exits 1 and names the key"
with_cfg "$BASE, name = string.rep('n', 1000)"
run_game "$GAME"
expect_status 1
expect_line 'ERROR: The value of "name" in config.lua is too long or holds a zero byte (1000 bytes; at most 999 characters).'

case_ "a name of 999 characters is fine"
with_cfg "$BASE, name = string.rep('n', 999)"
run_game "$GAME"
expect_status 0
expect_out "running"

finish
