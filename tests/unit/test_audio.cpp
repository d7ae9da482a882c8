// The channel rules as pure functions, then the channel table against the real mixer on
// SDL's dummy audio driver, which plays in real time without a sound card.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio.h"
#include "common.h"
#include "config.h"
#include "log.h"
#include "mem.h"
#include "physics.h"

namespace {

// A busy channel entry for `snd`, with sound id 1; `forever` marks a loop without end.
Channel busy(const Sound* snd, uint32_t start, uint32_t duration, int forever = 0)
{
    Channel c{};
    c.snd = const_cast<Sound*>(snd);
    c.sound_id = 1;
    c.start_time = start;
    c.duration = duration;
    c.forever = forever;
    return c;
}

// Every case asks for a channel for sound a at time 3000. By the expected results, the remaining
// time start+duration-now is compared as a signed value. In the third case, a at 2000 has -500
// left and a at 1000 has -1500, so index 2 goes. In the wrap case, 0xFFFFFF00+500 wraps to 244,
// leaving -2756 against -2400.
TEST(ChannelChoice, Rules)
{
    Sound a{}, b{};
    const Channel free_slot{};
    struct {
        const char* name;
        std::vector<Channel> entries;
        int want;
    } cases[] = {
        {"the lowest free entry", {busy(&a, 0, 9), free_slot, free_slot}, 1},
        {"all busy: the instance of the same sound started earliest",
         {busy(&b, 0, 500), busy(&a, 2000, 500), busy(&a, 1000, 500)}, 2},
        {"equal time left: the lower index",
         {busy(&b, 0, 500), busy(&a, 1000, 500), busy(&a, 1000, 500)}, 1},
        {"time left is signed: an instance past its end is the first to go",
         {busy(&a, 2900, 500), busy(&a, 500, 500)}, 1},
        {"time left across the tick clock's wrap",
         {busy(&a, 100, 500), busy(&a, 0xFFFFFF00u, 500)}, 1},
        {"looping instances of the same sound are not taken",
         {busy(&b, 0, 9), busy(&a, 0, 9, 1)}, 0},
        {"no instance: the lowest entry that does not loop forever",
         {busy(&a, 0, 9, 1), busy(&b, 5, 9), busy(&b, 0, 9)}, 1},
        {"every entry loops forever", {busy(&a, 0, 9, 1), busy(&b, 0, 9, 1)}, -1},
        {"no channels at all", {}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(channel_choose(c.entries.data(), static_cast<int>(c.entries.size()), &a, 3000),
                  c.want)
            << c.name;
}

// Ids wrap from the largest 32-bit value to 1, so 0 can mean no sound.
TEST(SoundIds, SkipZeroWhenTheyWrap)
{
    EXPECT_EQ(sound_id_next(0), 1u);
    EXPECT_EQ(sound_id_next(41), 42u);
    EXPECT_EQ(sound_id_next(4294967295u), 1u);
}

// 441000 bytes * 1000 / 10 / 22050 = 2000.
TEST(SoundDuration, ThirtyTwoBitArithmetic)
{
    EXPECT_EQ(sound_duration(441000u, 10, 22050), 2000u);
    // 10,000,000 * 1000 wraps to 1,410,065,408 before the divisions.
    EXPECT_EQ(sound_duration(10000000u, 1, 1), 1410065408u);
    EXPECT_EQ(sound_duration(1000u, 0, 22050), 0u) << "no division by zero";
}

// Volume 128 up to the near distance and 0 from the far one, linear in between: 150 gives 128 *
// (300-150) / 200 = 96, and 299 gives 0.64, which truncates to 0.
TEST(BoundVolume, FallsLinearlyBetweenTheDistances)
{
    struct {
        float distance;
        int want;
    } cases[] = {
        {0, 128}, {100, 128}, {150, 96}, {200, 64}, {299, 0}, {300, 0}, {5000, 0},
        {INFINITY, 0}, {NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bound_volume(c.distance, 100, 300), c.want) << "distance " << c.distance;
    EXPECT_EQ(bound_volume(1e30f, 0, INFINITY), 128) << "a silence distance of infinity";
}

// A mono 16-bit WAV file of `ms` milliseconds of a quiet square wave.
void write_wav(const char* path, int ms)
{
    // 5000 ms gives 110250 samples and 220500 bytes; 20 ms gives 441 samples.
    const uint32_t rate = 22050, samples = rate * static_cast<uint32_t>(ms) / 1000;
    const uint32_t bytes = samples * 2;
    FILE* f = fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    auto u32 = [f](uint32_t v) { fwrite(&v, 4, 1, f); };
    auto u16 = [f](uint16_t v) { fwrite(&v, 2, 1, f); };
    fwrite("RIFF", 1, 4, f);
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // data.
    u32(36 + bytes);
    fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    // Byte rate, then block align 2 and 16 bits, all for mono 16-bit.
    u32(rate * 2);
    u16(2);
    u16(16);
    fwrite("data", 1, 4, f);
    u32(bytes);
    for (uint32_t i = 0; i < samples; i++)
        u16(static_cast<uint16_t>((i / 50) % 2 ? 1000 : -1000));
    fclose(f);
}

// The mixer opened once with four channels; every test starts with all channels free.
class MixerTest : public ::testing::Test {
protected:
    // The driver variable is set before SDL_Init reads it. Everything runs in a fresh temporary
    // directory, with a config of four mono channels at 22050 Hz and a chunk size of 512. If SDL
    // or the mixer fails to open, `opened` stays 0 and every test skips.
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (mp_sound.cell_size == 0)
            setup_memory();
        char tmpl[] = "/tmp/kelvara-audio.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        FILE* f = fopen("config.lua", "w");
        fputs("Cfg = { frequency = 22050, channels = 4, chunksize = 512, stereo = false }", f);
        fclose(f);
        write_wav("long.wav", 5000);
        write_wav("long2.wav", 5000);
        write_wav("short.wav", 20);
        write_wav("other.wav", 5000);
        cfg_read("config.lua");
        if (SDL_Init(0) == 0)
            opened = audio_init();
    }

    static void TearDownTestSuite()
    {
        audio_close();
        cfg_close();
        for (const char* name : {"config.lua", "long.wav", "long2.wav", "short.wav", "other.wav"})
            unlink(name);
        // Returns to the old working directory before rmdir, since a process cannot easily remove
        // its own working directory.
        EXPECT_EQ(chdir(old_cwd), 0);
        rmdir(dir.c_str());
        SDL_Quit();
    }

    void SetUp() override
    {
        if (!opened)
            GTEST_SKIP() << "the mixer did not open on the dummy driver";
        ASSERT_EQ(audio_channel_count(), 4);
        // A null group acts on every sound (GroupsActOnTheirSounds relies on this), so each test
        // starts with all four channels free.
        audio_stop_group(nullptr);
    }

    // Starts `name` and returns its channel; the id goes to *id when asked for.
    static int play(const char* name, void* group = nullptr, int loops = 0, uint32_t* id = nullptr)
    {
        uint32_t sound_id = 0;
        int channel = -1;
        audio_play(sound_lookup_or_create(name), group, MIX_MAX_VOLUME, loops, 0, &sound_id,
                   &channel);
        if (id)
            *id = sound_id;
        return channel;
    }

    // Waits, generously, for the audio thread to free a channel.
    static bool freed(int channel)
    {
        // Waits at most 500 x 10 ms, or 5 s.
        for (int i = 0; i < 500 && audio_channel_entry(channel).snd; i++)
            SDL_Delay(10);
        return !audio_channel_entry(channel).snd;
    }

    static inline std::string dir;
    static inline char old_cwd[4096];
    static inline int opened = 0;
};

// The first play takes channel 0 and the second takes channel 1. Ids are consecutive, and the
// cache grows by at most one record for two plays of the same file.
TEST_F(MixerTest, PlayFillsTheEntry)
{
    int world;
    uint32_t id1 = 0, id2 = 0;
    unsigned int cached = mp_sound.stat_current;
    ASSERT_EQ(play("long.wav", &world, 0, &id1), 0);
    unsigned int loaded = mp_sound.stat_current;
    ASSERT_EQ(play("long.wav", nullptr, -1, &id2), 1);
    EXPECT_EQ(mp_sound.stat_current, loaded) << "the second play finds the cached sound";
    EXPECT_LE(loaded, cached + 1);
    EXPECT_EQ(id2, id1 + 1);

    Channel e = audio_channel_entry(0);
    EXPECT_STREQ(e.snd->name, "long.wav");
    EXPECT_EQ(e.sound_id, id1);
    EXPECT_EQ(e.group, reinterpret_cast<uintptr_t>(&world));
    EXPECT_EQ(e.forever, 0);
    // 5 s of 16-bit mono: 220500 bytes * 1000 / 512 / 22050.
    EXPECT_EQ(e.duration, 19u);
    EXPECT_EQ(audio_channel_entry(1).forever, 1);
    EXPECT_EQ(audio_channel_entry(1).group, 0u);
    EXPECT_TRUE(Mix_Playing(0) && Mix_Playing(1));
}

// Channel 0 loops forever, so it is never taken. With every channel busy and no other instance of
// other.wav, the lowest channel that ends is 1.
TEST_F(MixerTest, BusyChannelsAreReused)
{
    uint32_t old_id = 0;
    ASSERT_EQ(play("long2.wav", nullptr, -1), 0);
    ASSERT_EQ(play("long.wav", nullptr, 0, &old_id), 1);
    ASSERT_EQ(play("long2.wav"), 2);
    ASSERT_EQ(play("long2.wav"), 3);
    // All busy, long.wav is not playing anywhere else: the lowest channel that ends.
    uint32_t new_id = 0;
    // A long sound: a short one could end, emptying its entry, before the checks below.
    EXPECT_EQ(play("other.wav", nullptr, 0, &new_id), 1);
    // old_id no longer matches channel 1, so this stop does nothing.
    audio_stop(1, old_id);
    EXPECT_EQ(audio_channel_entry(1).sound_id, new_id) << "the halted sound's id is stale";
    // Two instances of long2.wav: the earlier start goes, though channel 1 is lower.
    EXPECT_EQ(play("long2.wav"), 2);
}

// Every call with id+1 is ignored: volume, fade, play state and binding stay unchanged, and the
// later calls with the right id do take effect.
TEST_F(MixerTest, OperationsNeedTheCurrentId)
{
    uint32_t id = 0;
    int ch = play("long.wav", nullptr, 0, &id);
    audio_set_volume(ch, id + 1, 10);
    audio_fadeout(ch, id + 1, 100);
    audio_stop(ch, id + 1);
    Body body{};
    body.objtype = OBJTYPE_BODY;
    audio_bind_volume(ch, id + 1, &body, &body, 0, 1);
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);
    EXPECT_EQ(Mix_FadingChannel(ch), MIX_NO_FADING);
    EXPECT_TRUE(Mix_Playing(ch));
    EXPECT_EQ(audio_channel_entry(ch).source, nullptr);

    audio_set_volume(ch, id, 10);
    EXPECT_EQ(Mix_Volume(ch, -1), 10);
    audio_fadeout(ch, id, 5000);
    EXPECT_EQ(Mix_FadingChannel(ch), MIX_FADING_OUT);
    audio_stop(ch, id);
    EXPECT_FALSE(Mix_Playing(ch));
    EXPECT_EQ(audio_channel_entry(ch).snd, nullptr);
}

// Sounds tagged with w1 are paused, resumed and stopped apart from the others; a null group
// reaches them all.
TEST_F(MixerTest, GroupsActOnTheirSounds)
{
    int w1, w2;
    int a = play("long.wav", &w1), b = play("long.wav", &w2), c = play("long.wav", nullptr, -1);
    audio_pause_group(&w1);
    EXPECT_TRUE(Mix_Paused(a) && !Mix_Paused(b) && !Mix_Paused(c));
    int later = play("long.wav", &w1);
    EXPECT_FALSE(Mix_Paused(later)) << "a sound started after the pause plays";
    audio_resume_group(&w1);
    EXPECT_FALSE(Mix_Paused(a));

    audio_set_group_volume(&w2, 7);
    EXPECT_EQ(Mix_Volume(b, -1), 7);
    EXPECT_EQ(Mix_Volume(a, -1), MIX_MAX_VOLUME);

    audio_pause_group(nullptr);
    EXPECT_TRUE(Mix_Paused(a) && Mix_Paused(b) && Mix_Paused(c));
    audio_resume_group(nullptr);

    audio_stop_group(&w1);
    EXPECT_EQ(audio_channel_entry(a).snd, nullptr);
    EXPECT_EQ(audio_channel_entry(later).snd, nullptr);
    EXPECT_NE(audio_channel_entry(b).snd, nullptr);

    audio_fadeout_group(nullptr, 0);
    EXPECT_TRUE(freed(b) && freed(c)) << "a fade of 0 ms ends every sound";
}

TEST_F(MixerTest, ShortSoundEndsByItself)
{
    int ch = play("short.wav");
    EXPECT_TRUE(freed(ch));
    EXPECT_FALSE(Mix_Playing(ch));
}

// Both bodies have the default zero position except where set, so the distance is the listener's
// distance from the origin: (120,160) is 200 away and gives 64, (-3000,4000) is 5000 away and
// gives 0.
TEST_F(MixerTest, BoundVolumeFollowsTheBodies)
{
    Body source{}, listener{};
    source.objtype = listener.objtype = OBJTYPE_BODY;
    listener.pos = vect_f{120, 160}; // 200 away
    uint32_t id = 0;
    int ch = play("long.wav", nullptr, -1, &id);
    audio_bind_volume(ch, id, &source, &listener, 100, 300);
    EXPECT_EQ(Mix_Volume(ch, -1), 64) << "computed at once";

    struct {
        vect_f pos;
        int want;
    } cases[] = {
        {{0, 100}, 128}, {{-60, 0}, 128}, {{0, 300}, 0}, {{-3000, 4000}, 0}, {{0, 200}, 64},
    };
    for (const auto& c : cases) {
        listener.pos = c.pos;
        audio_adjust_volume();
        EXPECT_EQ(Mix_Volume(ch, -1), c.want) << c.pos.x << ", " << c.pos.y;
    }
    listener.pos = vect_f{0, 1000};
    audio_adjust_volume();
    EXPECT_TRUE(Mix_Playing(ch)) << "silent, still playing";

    audio_set_volume(ch, id, 100);
    audio_adjust_volume();
    EXPECT_EQ(Mix_Volume(ch, -1), 0) << "the distance overrides a volume set by hand";

    // A body whose objtype is 0 is taken as gone: the channel halts and its entry empties.
    listener.objtype = 0; // destroyed
    audio_adjust_volume();
    EXPECT_FALSE(Mix_Playing(ch));
    EXPECT_EQ(audio_channel_entry(ch).snd, nullptr);
}

// By the expectations, a sound is deleted after three sound_free_unused calls since its last
// lookup, even while a channel still plays it, and a later lookup loads it again. kept was looked
// up after two clears, so it survives the third.
TEST_F(MixerTest, CacheFreesASoundAtTheThirdClear)
{
    std::string log_path = dir + "/log.txt";
    // Log messages go to a file here so the delete and reload messages can be checked in order.
    log_open(log_path.c_str());
    Sound* played = sound_lookup_or_create("long.wav");
    Sound* kept = sound_lookup_or_create("long2.wav");
    int ch = play("long.wav", nullptr, -1);
    sound_free_unused();
    sound_free_unused();
    EXPECT_EQ(sound_lookup_or_create("long2.wav"), kept) << "used again: three more clears to go";
    EXPECT_TRUE(Mix_Playing(ch));

    sound_free_unused();
    EXPECT_EQ(played->sample, nullptr) << "the record is zeroed and back in its pool";
    EXPECT_FALSE(Mix_Playing(ch)) << "its channel is halted";
    EXPECT_EQ(audio_channel_entry(ch).snd, nullptr) << "and its entry emptied";
    EXPECT_STREQ(kept->name, "long2.wav");

    play("long.wav");
    for (int i = 0; i < 3; i++)
        sound_free_unused();
    // kept has seen four clears since its last lookup by now.
    EXPECT_EQ(kept->sample, nullptr);
    log_open(nullptr);

    std::ifstream in(log_path);
    std::stringstream text;
    text << in.rdbuf();
    unlink(log_path.c_str());
    // The reload is searched only after the position of the deletion, so the check proves the
    // order of the two messages.
    size_t deleted = text.str().find("Deleting sound 'long.wav'.\n");
    EXPECT_NE(deleted, std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Loading 'long.wav' into sound memory.\n", deleted),
              std::string::npos)
        << "loaded again after its deletion:\n" << text.str();
    EXPECT_NE(text.str().find("Deleting sound 'long2.wav'.\n"), std::string::npos) << text.str();
}

} // namespace
