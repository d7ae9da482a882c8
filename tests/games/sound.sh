# Sound effects as scripts see them: handles, channel choice, groups, bound volume, the
# silent mode. The dummy audio driver plays in real time, so a channel's business shows in
# the channel PlaySound picks next: always the lowest free one.
. "$(dirname "$0")/lib/common.sh"

# sound_game NAME CHANNELS: a game whose mixer has CHANNELS channels, with test sounds: a
# short beep (0.1 s) and three long tones (5 s) that outlast every test.
sound_game() {
    local dir
    dir=$(new_game "$1")
    sed -i "s/channels = 8/channels = $2/" "$dir/config.lua"
    sox -n -r 22050 -b 16 -c 1 "$dir/beep.wav" synth 0.1 sine 440
    for f in a b c; do sox -n -r 22050 -b 16 -c 1 "$dir/$f.wav" synth 5 sine 330; done
    echo "$dir"
}

PRELUDE='dofile("check.lua")
local w = eapi.NewWorld("w", 10, 8)
local cam = eapi.NewCamera(w, nil, nil, nil)
local b = eapi.NewBody(w, {0, 0})
local function A(cond, text) return "Assertion (" .. cond .. ") failed: " .. text end
local expect = {lua = expect_error, plain = expect_plain_error, arg = expect_error_containing}
local function errors(cases)
    for _, c in ipairs(cases) do expect[c[1]](c[2], c[3], c[4]) end
end
local function no_error(name, f) return ok(catch(f) == nil, name, catch(f)) end
local function wait(seconds) os.execute("sleep " .. seconds) end
local function channel_of(...) return eapi.PlaySound(...).channel end'

case_ "handles, unit conversions and argument errors"
GAME=$(sound_game handles 20)
NAME99=$(printf 'n%.0s' $(seq 95)).wav
cp "$GAME/beep.wav" "$GAME/$NAME99"
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local h = eapi.PlaySound(w, "beep.wav")
ok(type(h) == "table" and h.soundID == 1 and h.channel == 0, "the first handle: sound 1 on channel 0",
   tostring(h.soundID) .. " " .. tostring(h.channel))
local h2 = eapi.PlaySound(false, "beep.wav", 0, 1, 0)
ok(h2.soundID == 2 and h2.channel == 1, "the next id on the next channel")
eq(channel_of(w, "$NAME99"), 2, "a file name of 99 bytes")

local range = A("volume >= 0 && volume <= MIX_MAX_VOLUME", "Volume out of range.")
local fade_in = A("fade_in >= 0", "Invalid fade-in time.")
local fade_out = A("fade_time >= 0", "Fade out time must not be negative.")
errors({
    {"lua", "PlaySound with one argument", function() eapi.PlaySound(w) end, A("n >= 2 && n <= 5", "Incorrect number of arguments.")},
    {"lua", "PlaySound with six", function() eapi.PlaySound(w, "beep.wav", 0, 1, 0, 0) end, A("n >= 2 && n <= 5", "Incorrect number of arguments.")},
    {"arg", "file name not a string", function() eapi.PlaySound(w, 5) end, "bad argument #2 to 'PlaySound' (string expected, got number)"},
    {"lua", "group true", function() eapi.PlaySound(true, "beep.wav") end, A("lua_isboolean(L, 1) && !lua_toboolean(L, 1)", "First argument should be either either world or false.")},
    {"lua", "group nil", function() eapi.PlaySound(nil, "beep.wav") end, A("lua_isboolean(L, 1) && !lua_toboolean(L, 1)", "First argument should be either either world or false.")},
    {"lua", "group a body", function() eapi.PlaySound(b, "beep.wav") end, "Expected World, got Body."},
    {"lua", "a file name of 100 bytes", function() eapi.PlaySound(w, string.rep("x", 96) .. ".wav") end, A("len < SOUND_NAME_SIZE", "Sound file name maximum length (99) exceeded.")},
    {"arg", "loops not a number", function() eapi.PlaySound(w, "beep.wav", "x") end, "bad argument #3 to 'PlaySound' (number expected, got string)"},
    {"lua", "loops -2", function() eapi.PlaySound(w, "beep.wav", -2) end, A("loops >= -1", "Invalid number of loops (-2).")},
    {"lua", "volume 1.004 is 129", function() eapi.PlaySound(w, "beep.wav", 0, 1.004) end, range},
    {"lua", "fade-in -0.0006 is -1 ms", function() eapi.PlaySound(w, "beep.wav", 0, 1, -0.0006) end, fade_in},
    {"lua", "StopSound without argument", function() eapi.StopSound() end, "Incorrect number of arguments."},
    {"plain", "StopSound of a number", function() eapi.StopSound(5) end, "Invalid argument type (number). Either sound handle or world expected."},
    {"plain", "StopSound of false", function() eapi.StopSound(false) end, "Invalid argument type (boolean). Either sound handle or world expected."},
    {"lua", "StopSound of a body", function() eapi.StopSound(b) end, "Expected World, got Body."},
    {"lua", "sound id 0", function() eapi.StopSound({soundID = 0, channel = 0}) end, A("sound_id > 0", "Invalid sound ID (0).")},
    {"lua", "no sound id", function() eapi.StopSound({channel = 0}) end, A("sound_id > 0", "Invalid sound ID (0).")},
    {"lua", "a sound id that is not a number", function() eapi.StopSound({soundID = "x", channel = 0}) end, A("sound_id > 0", "Invalid sound ID (0).")},
    {"lua", "channel -1", function() eapi.StopSound({soundID = 1, channel = -1}) end, A("channel >= 0", "Invalid channel (-1).")},
    {"lua", "channel 16 of 16", function() eapi.StopSound({soundID = 1, channel = 16}) end, A("channel < num_channels", "Invalid channel (16).")},
    {"lua", "FadeOut with three arguments", function() eapi.FadeOut(h, 1, 2) end, "Incorrect number of arguments."},
    {"arg", "FadeOut time not a number", function() eapi.FadeOut(h, "x") end, "bad argument #2 to 'FadeOut' (number expected, got string)"},
    {"lua", "FadeOut -0.001", function() eapi.FadeOut(h, -0.001) end, fade_out},
    {"lua", "the time is checked before the sound", function() eapi.FadeOut(5, -1) end, fade_out},
    {"plain", "FadeOut of a string", function() eapi.FadeOut("h", 1) end, "Invalid argument type (string). Either sound handle or world expected."},
    {"lua", "SetVolume with one argument", function() eapi.SetVolume(h) end, "Incorrect number of arguments."},
    {"lua", "SetVolume 1.004", function() eapi.SetVolume(h, 1.004) end, range},
    {"lua", "SetVolume -0.004 is -1", function() eapi.SetVolume(w, -0.004) end, range},
    {"lua", "the volume is checked before the sound", function() eapi.SetVolume(5, 2) end, range},
    {"lua", "SetVolume on a handle of channel 20", function() eapi.SetVolume({soundID = 3, channel = 20}, 1) end, A("channel < num_channels", "Invalid channel (20).")},
})

-- Accepted at the edges of the conversions; none of these raises.
for _, c in ipairs({
    {"volume 0.999 rounds to 128", function() eapi.StopSound(eapi.PlaySound(w, "beep.wav", 0, 0.999)) end},
    {"volume -0.003 rounds to 0", function() eapi.StopSound(eapi.PlaySound(w, "beep.wav", 0, -0.003)) end},
    {"fade-in 0.0004 rounds to 0", function() eapi.StopSound(eapi.PlaySound(w, "beep.wav", 0, 1, 0.0004)) end},
    {"nil arguments take their defaults", function() eapi.StopSound(eapi.PlaySound(w, "beep.wav", nil, nil, nil)) end},
    {"loops -1.5 is -1", function() eapi.StopSound(eapi.PlaySound(w, "beep.wav", -1.5)) end},
    {"SetVolume 0.5 and -0.0039", function() eapi.SetVolume(h, 0.5) eapi.SetVolume(w, -0.0039) end},
    {"FadeOut 0.0004 and of a world", function() eapi.FadeOut(h2, 0.0004) eapi.FadeOut(w, 0) end},
    {"numeric strings in a handle", function() eapi.StopSound({soundID = "1", channel = "0"}) end},
    {"channel 15 of 16", function() eapi.StopSound({soundID = 1, channel = 15}) end},
    {"an ended sound's handle", function() wait(0.5) eapi.StopSound(h) eapi.FadeOut(h, 1) eapi.SetVolume(h, 1) end},
}) do no_error(c[1], c[2]) end

eq(select("#", eapi.__SetSoundStopCallback(h, 1, "x")), 0, "__SetSoundStopCallback takes anything and returns nothing")
done()
LUA
run_game "$GAME"
expect_report
expect_line "WARNING: Cfg.channels asks for 20 mixing channels; the engine mixes at most 16, so it uses 16."
expect_line "Audio opened: frequency=22050Hz format=S16LSB output=Stereo num_channels=16 chunksize=512"
expect_order "SDL_mixer runtime version: " "SDL_mixer compile version: " "Audio opened: " \
    "There are " "	Sample chunk decoder 0 is for WAVE" " music deocoders available:"
[ "$(grep -c "^Loading 'beep.wav' into sound memory.$" "$LOG")" -eq 1 ] || fail "beep.wav loaded more than once"
expect_no_log "Loading 'xxxx"
expect_log "Assertion failed in src/eapi:"

case_ "channel choice when every channel is busy"
GAME=$(sound_game choice 3)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
eq(channel_of(false, "b.wav"), 0, "free channels first")
local temporary = eapi.PlaySound(false, "c.wav")
local a_early = eapi.PlaySound(false, "a.wav")
eq(a_early.channel, 2, "the lowest free channel")
eapi.StopSound(temporary)
wait(0.05)
eq(channel_of(false, "a.wav"), 1, "a stopped channel is free again")
-- Channels: 0 b, 1 a (later), 2 a (earlier).
eq(channel_of(false, "a.wav"), 2, "the same sound: the instance that started first gives way")
eq(channel_of(false, "c.wav"), 0, "another sound: the lowest channel")
eapi.StopSound({soundID = a_early.soundID, channel = 2})
local b2 = eapi.PlaySound(false, "b.wav")
eq(b2.channel, 0, "the handle of a replaced sound stops nothing")
-- Channels: 0 b, 1 a, 2 a. Make 0 loop forever.
eapi.StopSound(b2)
eq(channel_of(w, "beep.wav", -1), 0, "StopSound of a handle frees its channel")
eq(channel_of(false, "c.wav"), 1, "a channel that loops forever is never taken")
done()
LUA
run_game "$GAME"
expect_report

case_ "out of channels"
GAME=$(sound_game outofchannels 2)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
eapi.PlaySound(w, "beep.wav", -1)
eapi.PlaySound(false, "a.wav", -1)
print("both loop")
io.stdout:flush()
eapi.PlaySound(w, "c.wav")
print("not reached")
LUA
run_game "$GAME"
expect_status 134
expect_out "both loop"
expect_line "ERROR: Out of audio channels. Please increase number of mixer channels in configuration file."
grep -q "not reached" "$OUT" && fail "the engine went on"

case_ "a sound file that does not load"
GAME=$(sound_game missing 2)
echo 'eapi.PlaySound(false, "nosuch.wav")' > "$GAME/script/first.lua"
run_game "$GAME"
expect_status 134
expect_line "Loading 'nosuch.wav' into sound memory."
expect_line "ERROR: Could not load sound: Couldn't open nosuch.wav."

case_ "groups: worlds and false"
GAME=$(sound_game groups 4)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local w2 = eapi.NewWorld("w2", 10, 8)
eq(channel_of(w, "a.wav"), 0, "a sound of w")
eq(channel_of(w2, "b.wav"), 1, "a sound of w2")
local free = eapi.PlaySound(false, "beep.wav", -1)
eq(free.channel, 2, "an endless sound of no world")
eapi.StopSound(w)
eq(channel_of(w, "beep.wav"), 0, "StopSound of w frees its channel only")

-- Channel 0: a beep of w. Paused, it stays busy after its time; resumed, it ends.
eapi.Pause(w)
wait(0.5)
eq(channel_of(w2, "c.wav"), 3, "a paused sound keeps its channel")
eapi.Resume(w)
wait(1)
eq(channel_of(w, "a.wav"), 0, "resumed, it plays to its end")

eapi.SetVolume(w, 0.25)
eapi.FadeOut(w2, 0.05)
eapi.Pause(w)
wait(1)
eq(channel_of(w, "beep.wav"), 1, "a fade-out of w2 ends its sounds")
eq(channel_of(w, "beep.wav"), 3, "both of them")
eapi.Resume(w)

eapi.StopSound(eapi.NewWorld("w3", 10, 8))
-- A fade of a silent or paused sound ends it too: the mixer alone would keep it forever.
eapi.SetVolume(w, 0)
eapi.FadeOut(w, 0.01)
eq(channel_of(w2, "a.wav", -1), 0, "w's silent sounds ended")
eapi.Pause(w2)
eapi.__Destroy(w2)
wait(1)
-- The sound of no world is left alone by every world operation.
eq(channel_of(false, "beep.wav"), 0, "the paused sound of a destroyed world ended")
eq(channel_of(false, "beep.wav"), 1, "and so is every beep's")
eq(channel_of(false, "beep.wav"), 3, "the endless sound of no world still plays")
done()
LUA
run_game "$GAME"
expect_report

case_ "group 0: __Clear fades every sound"
GAME=$(sound_game clear 2)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
eapi.PlaySound(w, "a.wav", -1)
eapi.PlaySound(false, "b.wav", -1)
eapi.__Clear()
wait(2)
local w2 = eapi.NewWorld("w2", 10, 8)
eapi.NewCamera(w2, nil, nil, nil)
eq(channel_of(false, "beep.wav"), 0, "the world's sound faded out")
eq(channel_of(false, "beep.wav"), 1, "and the sound of no world too")
done()
LUA
run_game "$GAME"
expect_report

case_ "the sound cache: loaded once, deleted by the third __Clear after its last use"
GAME=$(sound_game cache 4)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
eapi.PlaySound(w, "beep.wav")
eapi.PlaySound(w, "beep.wav")
eapi.PlaySound(w, "a.wav")
eapi.__Clear()
-- A dying world keeps its slot to the end of the frame: four fit.
local w1 = eapi.NewWorld("after1", 10, 8)
eapi.PlaySound(w1, "a.wav")
eapi.__Clear()
eapi.NewWorld("after2", 10, 8)
eapi.__Clear()
eapi.NewCamera(eapi.NewWorld("after3", 10, 8), nil, nil, nil)
done()
LUA
run_game "$GAME"
expect_report
expect_order "Loading 'beep.wav' into sound memory." "Create world 'after1'" "Create world 'after2'" \
    "Deleting sound 'beep.wav'." "Create world 'after3'"
[ "$(grep -c "^Loading 'beep.wav'" "$LOG")" -eq 1 ] || fail "beep.wav loaded more than once"
expect_no_log "Deleting sound 'a.wav'."

case_ "bound volume: arguments, silence at a distance, a destroyed listener"
GAME=$(sound_game bound 3)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
local far = eapi.NewBody(w, {1000, 0})
local h = eapi.PlaySound(w, "a.wav", -1)
local dead = eapi.NewBody(w, {5, 5})
eapi.__Destroy(dead)
local silence = A("dist_silence > dist_maxvol", "Silence distance must be greater than max volume distance")
errors({
    {"lua", "four arguments", function() eapi.BindVolume(h, b, b, 1) end, "Incorrect number of arguments."},
    {"arg", "handle not a table", function() eapi.BindVolume(1, b, b, 1, 2) end, "bad argument #1 to 'BindVolume' (table expected, got number)"},
    {"arg", "source not a handle", function() eapi.BindVolume(h, {}, b, 1, 2) end, "bad argument #2 to 'BindVolume' (userdata expected, got table)"},
    {"arg", "distance not a number", function() eapi.BindVolume(h, b, b, 1, "2") end, "bad argument #5 to 'BindVolume' (number expected, got string)"},
    {"plain", "a world as source", function() eapi.BindVolume(h, w, b, 1, 2) end, "Invalid source type (World). Either Body or Camera expected."},
    {"plain", "a destroyed source", function() eapi.BindVolume(h, dead, b, 1, 2) end, "Invalid source type ((destroyed?)). Either Body or Camera expected."},
    {"plain", "a world as listener", function() eapi.BindVolume(h, b, w, 1, 2) end, "Invalid listener type (World). Either Body or Camera expected."},
    {"lua", "negative full-volume distance", function() eapi.BindVolume(h, b, b, -1, 2) end, A("dist_maxvol >= 0.0", "Max volume distance must not be negative.")},
    {"lua", "NaN full-volume distance", function() eapi.BindVolume(h, b, b, 0/0, 2) end, A("dist_maxvol >= 0.0", "Max volume distance must not be negative.")},
    {"lua", "equal distances", function() eapi.BindVolume(h, b, b, 5, 5) end, silence},
    {"lua", "distances that are equal as floats", function() eapi.BindVolume(h, b, b, 1, 1 + 1e-12) end, silence},
    {"lua", "sound id 0", function() eapi.BindVolume({channel = 0}, b, b, 1, 2) end, A("sound_id > 0", "Invalid sound ID (0).")},
    {"lua", "channel 3 of 3", function() eapi.BindVolume({soundID = 1, channel = 3}, b, b, 1, 2) end, A("channel < num_channels", "Invalid channel (3).")},
})
local listener = eapi.NewBody(w, {200, 0})
eapi.BindVolume(h, b, listener, 100, 300)
eapi.BindVolume(h, b, cam, 10, 20) -- rebinding replaces the binding
eapi.BindVolume(h, far, cam, 100, 300)
local quiet = eapi.PlaySound(w, "b.wav", -1)
eapi.BindVolume(quiet, b, far, 100, 300)
eapi.BindVolume({soundID = h.soundID + 7, channel = 0}, b, b, 1, 2) -- matches nothing
eapi.BindVolume(h, b, listener, 100, 300)
eapi.__Destroy(listener)
eapi.__NewTimer(w, 0.05, eapi.register(function()
    eq(channel_of(w, "beep.wav"), 0, "a destroyed listener stopped its sound")
    eq(channel_of(w, "beep.wav"), 2, "a silent sound still plays")
    done()
end))
LUA
run_game "$GAME"
expect_report

case_ "silent mode: the mixer does not open"
GAME=$(sound_game silent 4)
cat > "$GAME/script/first.lua" <<LUA
$PRELUDE
for _, name in ipairs({"PlaySound", "SetVolume", "BindVolume", "FadeOutChannel", "SetChannelVolume",
                       "HaltChannel", "__SetChannelHaltCallback"}) do
    eq(type(eapi[name]), "function", name .. " does nothing")
    eq(select("#", eapi[name](w, "nosuch.wav", 1)), 0, name .. " returns nothing")
end
for _, name in ipairs({"StopSound", "FadeOut", "__SetSoundStopCallback"}) do
    eq(eapi[name], nil, name .. " is not set")
end
no_error("world sounds without audio", function() eapi.Pause(w) eapi.Resume(w) eapi.__Destroy(w) end)
eapi.__Clear()
eapi.NewCamera(eapi.NewWorld("w2", 10, 8), nil, nil, nil)
done()
LUA
SDL_AUDIODRIVER=nosuchdriver run_game "$GAME"
expect_report
expect_log "WARNING: Mix_OpenAudio failed: "
expect_no_log "Audio opened"
expect_no_log "Loading 'nosuch.wav'"

case_ "output rates outside 8000 to 192000 Hz are brought into range"
for freq in 1 -5 1e10; do
    GAME=$(sound_game "freq$freq" 8)
    sed -i "s/frequency = [0-9]*/frequency = $freq/" "$GAME/config.lua"
    cat > "$GAME/script/first.lua" <<'LUA'
local w = eapi.NewWorld("w", 10, 10)
eapi.NewCamera(w, nil, nil, nil)
eapi.PlaySound(false, "beep.wav")
eapi.NewTimer(w, 0.1, function() eapi.Quit() end)
LUA
    run_game "$GAME"
    expect_status 0
    expect_log "WARNING: Cfg.frequency asks for "
done

finish
