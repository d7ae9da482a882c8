# Start-up: command line, working directory, configuration file, start-up scripts.
. "$(dirname "$0")/lib/common.sh"

GAME=$(new_game basic)

case_ "a bad option prints the usage text and exits 1"
for args in "-x" "-L" "-w -q" "-fx"; do
    run_game "$GAME" $args
    expect_status 1
    expect_line "Usage: $KELVARA_BIN [-f] [-w] [-L app_location]"
    expect_line "	-w	Run in windowed mode."
    expect_line "	-f	Run in fullscreen mode."
    expect_line "	-L	Path to application directory."
done

case_ "start-up log lines come in order, then the frame loop runs"
run_game "$GAME"
expect_status 0
expect_out "running"
expect_order "test game version: 0.1" "SDL version: 1.2." "OpenGL platform: " "Bits per pixel: "

case_ "a game that makes no camera stops with No camera!"
NOCAM=$(new_game nocam)
echo 'print("first.lua ran")' > "$NOCAM/script/first.lua"
run_game "$NOCAM"
expect_status 134
expect_line "ERROR: No camera!"
expect_out "first.lua ran"

case_ "-L: the last directory wins; a joined -Ldir does not change directory"
run_engine -L /nonexistent -L "$GAME"
expect_status 0
expect_out "running"
(cd "$TEST_TMP" && run_engine "-L$GAME"; [ "$STATUS" -eq 134 ] && grep -qF "cannot open config.lua" "$LOG") \
    || fail "joined -Ldir changed the directory"

case_ "-L into a missing directory aborts"
run_engine -L "$TEST_TMP/nowhere"
expect_status 134
expect_line "ERROR: Could not change working directory to $TEST_TMP/nowhere: No such file or directory"

case_ "-L with a directory name over 999 characters exits 1"
run_engine -L "$(printf 'd%.0s' $(seq 1000))"
expect_status 1
expect_log "ERROR: The directory given with -L is too long (1000 characters; at most 999)."

case_ "options after the first non-option argument are not parsed"
run_game "$GAME" extra -x
expect_status 0
expect_out "running"

finish
