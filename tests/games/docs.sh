# The API reference keeps up with the engine: every function a game finds in the table eapi
# (engine functions and the standard script half's, with audio on and off) has its entry
# "### `Name`" in docs/api.md, and every such entry names a function that exists.
. "$(dirname "$0")/lib/common.sh"

API_DOC="$SRC_DIR/docs/api.md"
[ -f "$API_DOC" ] || { echo "not ok - no API reference at $API_DOC"; exit 1; }

GAME=$(new_game docs)
cp "$STD_EAPI" "$GAME/eapi.lua"
cat > "$GAME/script/first.lua" <<'LUA'
for name, value in pairs(eapi) do
    if type(value) == "function" then print("function " .. name) end
end
eapi.Quit()
LUA

ENTRIES="$TEST_TMP/entries"
grep -E '^### `[A-Za-z0-9_]+`$' "$API_DOC" | sed -E 's/^### `(.*)`$/\1/' | sort -u > "$ENTRIES"
ALL="$TEST_TMP/all-functions"
: > "$ALL"

for mode in "audio on:dummy" "audio off:nosuchdriver"; do
    case_ "${mode%%:*}: every function of eapi has its entry"
    SDL_AUDIODRIVER=${mode#*:} run_game "$GAME"
    expect_status 0
    expect_out "function NewWorld"
    expect_out "function BindKey"
    sed -n 's/^function //p' "$OUT" | sort > "$TEST_TMP/functions"
    cat "$TEST_TMP/functions" >> "$ALL"
    missing=$(comm -23 "$TEST_TMP/functions" "$ENTRIES" | tr '\n' ' ')
    [ -z "$missing" ] || fail "docs/api.md has no entry for: $missing"
done
case_ "audio off: the silent sound functions are among them"
grep -qx "HaltChannel" "$ALL" || fail "the silent run did not list HaltChannel"

case_ "every entry of docs/api.md names a function of eapi"
stale=$(sort -u "$ALL" | comm -13 - "$ENTRIES" | tr '\n' ' ')
[ -z "$stale" ] || fail "docs/api.md documents functions that do not exist: $stale"

finish
