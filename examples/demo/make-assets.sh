#!/bin/sh
# Makes every image and sound of the demo game: pixel art drawn with ImageMagick's -draw
# primitives, sound effects synthesised with SoX. Run it from anywhere; it writes into the
# directory it lives in. Needs `convert`, `sox` and the DejaVu fonts (for the texts).
#
# Sprites are drawn at half size from the character grids below (one character per pixel,
# '.' transparent) and doubled with -scale, which keeps the pixels square and sharp.
set -eu
cd "$(dirname "$0")"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
FONT=DejaVu-Sans-Bold

# grid OUT WIDTH HEIGHT PALETTE: draws the grid read from standard input, one row per line,
# as points; PALETTE maps characters to colours ("K=#2a1f33 R=#e04040 ...").
grid() {
    out=$1 w=$2 h=$3 pal=$4
    draw=$(awk -v w="$w" -v h="$h" -v pal="$pal" -v name="$out" '
        BEGIN { n = split(pal, pairs, " ")
                for (i = 1; i <= n; i++) col[substr(pairs[i], 1, 1)] = substr(pairs[i], 3) }
        { if (length($0) != w) { print name ": row " NR " is " length($0) " wide, not " w > "/dev/stderr"; exit 1 }
          for (x = 1; x <= w; x++) {
              c = substr($0, x, 1)
              if (c == ".") continue
              if (!(c in col)) { print name ": no colour for " c > "/dev/stderr"; exit 1 }
              printf "fill %s point %d,%d ", col[c], x - 1, NR - 1 } }
        END { if (NR != h) { print name ": " NR " rows, not " h > "/dev/stderr"; exit 1 } }')
    convert -size "${w}x${h}" xc:none -draw "$draw" "$out"
}

# sheet OUT FRAME...: the frames side by side, doubled in size.
sheet() {
    out=$1; shift
    convert "$@" +append +repage -scale 200% "PNG32:$out"
}

###############################################################################################
# The hero: 16 x 16 cells (32 x 32 on screen), facing right. hero-walk.png is the walk cycle,
# hero-pose.png holds standing, jumping and falling.

HERO="K=#2a1f33 R=#e04848 r=#a82c3a H=#6b3a24 S=#f5c896 s=#d9996b W=#ffffff E=#1a1a2e
T=#2f9bb0 t=#1f6a80 N=#34407a n=#232c58 F=#5b3822"
HEAD='................
.....KKKKKK.....
....KRRRRRRK....
...KRRRRRRRRK...
...KrrrrrrrrrKK.
...KHHSSSSWEK...
...KHSSSSSWEK...
...KHSSSSSSSK...
....KsSSSSSK....'
# Each body is rows 9 to 15: jacket and arms, then legs and shoes.
body() {
    case $1 in
    stand) cat <<'G'
...KTTTTTTTK....
..KSTTTTTTTSK...
..KKtTTTTTtKK...
...KNNNNNNNK....
...KNNKKKNNK....
...KNNK.KNNK....
..KFFFK.KFFFK...
G
    ;;
    walk0) cat <<'G'
...KTTTTTTTK....
...KTTTTTTTTSK..
...KtTTTTTTKK...
...KNNNNNNNK....
..KNNnKKKNNNK...
.KNNnK...KNNNK..
.KFFK....KFFFFK.
G
    ;;
    walk1) cat <<'G'
...KTTTTTTTK....
...KTTTSTTTK....
...KtTTTTTTK....
...KNNNNNNNK....
....KNNnNNK.....
....KNNnNNK.....
....KFFFFFFK....
G
    ;;
    walk2) cat <<'G'
...KTTTTTTTK....
..KSTTTTTTTK....
...KKTTTTTtK....
...KNNNNNNNK....
..KNNNKKKnNNK...
.KNNNK...KnNNK..
.KFFFK...KFFFK..
G
    ;;
    walk3) cat <<'G'
...KTTTTTTTK....
...KTTTSTTTK....
...KtTTTTTTK....
...KNNNNNNNK....
....KNnNNNK.....
....KNnNNNK.....
....KFFFFFFK....
G
    ;;
    jump) cat <<'G'
...KTTTTTTTKSK..
...KTTTTTTTTK...
...KtTTTTTTK....
...KNNNNNNNK....
...KNNNKNNNNK...
..KFFFK.KNNFFK..
...KKK...KKKK...
G
    ;;
    fall) cat <<'G'
..KKTTTTTTTKK...
.KSTTTTTTTTTSK..
..KKtTTTTTtKK...
...KNNNNNNNK....
...KNNK.KNNK....
...KNNK.KNNK....
...KFFK.KFFK....
G
    ;;
    esac
}
for f in stand walk0 walk1 walk2 walk3 jump fall; do
    { echo "$HEAD"; body "$f"; } | grid "$TMP/hero-$f.png" 16 16 "$HERO"
done
sheet hero-walk.png "$TMP/hero-walk0.png" "$TMP/hero-walk1.png" "$TMP/hero-walk2.png" "$TMP/hero-walk3.png"
sheet hero-pose.png "$TMP/hero-stand.png" "$TMP/hero-jump.png" "$TMP/hero-fall.png"

###############################################################################################
# Ground and platforms: tiles.png holds grass (0), dirt (1) and three platform pieces, left
# (2), middle (3) and right (4), each 32 x 32 (the planks fill the top half).

DIRT='DDDDDDDDDDDDDDDD
DDbDDDDDDoDDDDDD
DDDDDDbDDDDDDbDD
DoDDDDDDDDDDDDDD
DDDDbDDDDDoDDDDD
DDDDDDDDbDDDDDDD
DDbDDDoDDDDDDDbD
DDDDDDDDDDDDDDDD
DDDDDDDDDbDDDoDD
DoDDbDDDDDDDDDDD
DDDDDDDDDDDDbDDD
DDDDDoDDDDDDDDDD
DDbDDDDDDDbDDDDD
DDDDDDDDoDDDDDoD
DDDDbDDDDDDDDDDD
DoDDDDDDDDDbDDDD'
GROUND="G=#7fdc5a g=#4fb03f d=#3a8a34 D=#9a6234 b=#744524 o=#c08a55"
{ cat <<'G'
GGGGGGGGGGGGGGGG
GgGGGgGGGGgGGGgG
gggggggggggggggg
gdggdgggdggdggdg
ddDdddDddDdddDdd
G
echo "$DIRT" | tail -n 11; } | grid "$TMP/grass.png" 16 16 "$GROUND"
echo "$DIRT" | grid "$TMP/dirt.png" 16 16 "$GROUND"

PLANK="K=#3b2414 P=#c28547 p=#9a6232 L=#e6b070 n=#6d6d7a"
grid "$TMP/plank-l.png" 16 16 "$PLANK" <<'G'
.KKKKKKKKKKKKKKK
KLLLLLLLLLLLLLLL
KPnPPPPPPPPPPPPP
KPPPPPpPPPPPPPPP
KPPPPPPPPPPPpPPP
KpPPPPPPPPPPPPPP
Kppppppppppppppp
.KKKKKKKKKKKKKKK
................
................
................
................
................
................
................
................
G
grid "$TMP/plank-m.png" 16 16 "$PLANK" <<'G'
KKKKKKKKKKKKKKKK
pLLLLLLLLLLLLLLL
pPPPPPPPPPPPPPPP
pPPPpPPPPPPPPPPP
pPPPPPPPPPpPPPPP
pPPPPPPPPPPPPPPP
pppppppppppppppp
KKKKKKKKKKKKKKKK
................
................
................
................
................
................
................
................
G
grid "$TMP/plank-r.png" 16 16 "$PLANK" <<'G'
KKKKKKKKKKKKKKK.
pLLLLLLLLLLLLLLK
pPPPPPPPPPPPPnPK
pPPPPPPPpPPPPPPK
pPPPPPPPPPPPPPPK
pPPPPPPPPPPPPPpK
pppppppppppppppK
KKKKKKKKKKKKKKK.
................
................
................
................
................
................
................
................
G
sheet tiles.png "$TMP/grass.png" "$TMP/dirt.png" "$TMP/plank-l.png" "$TMP/plank-m.png" "$TMP/plank-r.png"

###############################################################################################
# A coin that spins: six 12 x 12 frames (24 x 24 on screen), the face narrowing to its edge
# and widening again with the shine on the other side.

coin_frame() { # OUT HALF-WIDTH SHINE-SIDE(-1 left, 1 right)
    out=$1 rx=$2 side=$3
    if [ "$rx" -eq 0 ]; then
        convert -size 12x12 xc:none +antialias \
            -fill '#8a5a12' -draw "rectangle 5,0 6,11" -fill '#ffd84a' -draw "line 5,1 5,10" "$out"
        return
    fi
    inner=$((rx - 1)); [ "$inner" -lt 1 ] && inner=1
    shine=$((6 + side * (inner / 2 + 1)))
    convert -size 12x12 xc:none +antialias \
        -fill '#8a5a12' -draw "ellipse 5.5,5.5 $rx,5.5 0,360" \
        -fill '#f2b21c' -draw "ellipse 5.5,5.5 $inner,4.5 0,360" \
        -fill '#ffe070' -draw "line $shine,3 $shine,8" "$out"
}
coin_frame "$TMP/coin0.png" 5 -1
coin_frame "$TMP/coin1.png" 4 -1
coin_frame "$TMP/coin2.png" 2 -1
coin_frame "$TMP/coin3.png" 0 1
coin_frame "$TMP/coin4.png" 2 1
coin_frame "$TMP/coin5.png" 4 1
sheet coin.png "$TMP"/coin[0-5].png

# The twinkle where a coin was taken: four 12 x 12 frames, played once.
twinkle() { # OUT ARM COLOUR DOTS
    convert -size 12x12 xc:none +antialias -fill "$3" -stroke none \
        -draw "rectangle $((6 - $2)),5 $((5 + $2)),6 rectangle 5,$((6 - $2)) 6,$((5 + $2))" \
        -draw "$4" "$1"
}
twinkle "$TMP/tw0.png" 2 '#fffbe0' "point 5,5"
twinkle "$TMP/tw1.png" 4 '#fff3a0' "point 2,2 point 9,2 point 2,9 point 9,9"
twinkle "$TMP/tw2.png" 5 '#ffe070' "point 1,1 point 10,1 point 1,10 point 10,10 point 3,3 point 8,8 point 3,8 point 8,3"
twinkle "$TMP/tw3.png" 1 '#ffd04080' "point 0,0 point 11,0 point 0,11 point 11,11"
sheet twinkle.png "$TMP"/tw[0-3].png

###############################################################################################
# A camp fire: three flickering 12 x 16 frames (24 x 32 on screen).

FIRE="Y=#fff06a O=#ff9a2e X=#e8441c L=#7a4a28 l=#4a2c18 e=#ffcc66"
grid "$TMP/fire0.png" 12 16 "$FIRE" <<'G'
......X.....
.....XX.....
....XXOX....
....XOOX..e.
...XXOOXX...
...XOOYOX...
..XXOYYOXX..
..XOOYYYOX..
..XOYYYYOX..
..XOYYYYOX..
...XOYYOX...
....XOOX....
.LLLlXXlLLL.
LLllLLLLllLL
.llLLllLLll.
............
G
grid "$TMP/fire1.png" 12 16 "$FIRE" <<'G'
............
.....X......
....XX...e..
....XOX.....
...XOOXX....
...XOOOX.X..
..XXOYOOXX..
..XOYYYOOX..
..XOYYYYOX..
..XOYYYYOX..
...XOYYOX...
....XOOX....
.LLLlXXlLLL.
LLllLLLLllLL
.llLLllLLll.
............
G
grid "$TMP/fire2.png" 12 16 "$FIRE" <<'G'
............
.e.....X....
.......XX...
......XOX...
....XXOOX...
...XOOOOXX..
...XOYYOOX..
..XOOYYYOX..
..XOYYYYOX..
..XOYYYYOX..
...XOYYOX...
....XOOX....
.LLLlXXlLLL.
LLllLLLLllLL
.llLLllLLll.
............
G
sheet fire.png "$TMP"/fire[0-2].png

# A white square for the minimap's marks, which tint and stretch it.
convert -size 4x4 xc:white PNG32:pixel.png

###############################################################################################
# Background layers, drawn at half size and doubled like the sprites. Each repeats along x:
# whatever crosses the right edge is drawn again shifted left by the width, so copies join.

# Skies: a vertical gradient, stretched sideways by the game.
convert -size 8x240 gradient:'#3f8fd8'-'#c4eaff' -scale 100%x200% -alpha opaque -depth 8 PNG32:sky-day.png
convert \( -size 8x140 gradient:'#29285c'-'#b5577a' \) \( -size 8x100 gradient:'#b5577a'-'#ffb36b' \) \
    -append +repage -scale 100%x200% -alpha opaque -depth 8 PNG32:sky-dusk.png

# The sun, with a soft glow.
convert -size 48x48 xc:none -fill '#fff3c040' -draw "circle 23.5,23.5 23.5,1" \
    -fill '#fff3c070' -draw "circle 23.5,23.5 23.5,8" \
    -fill '#fff8dc' -draw "circle 23.5,23.5 23.5,13" -scale 200% -depth 8 PNG32:sun.png

# Clouds, 200 x 60.
cloud() { # CX CY SCALE(percent)
    s=$3
    echo "fill #dbe9f6 ellipse $1,$(($2 + 4 * s / 100)) $((30 * s / 100)),$((9 * s / 100)) 0,360"
    echo "fill #ffffff ellipse $1,$2 $((28 * s / 100)),$((8 * s / 100)) 0,360"
    echo "ellipse $(($1 - 10 * s / 100)),$(($2 - 6 * s / 100)) $((13 * s / 100)),$((10 * s / 100)) 0,360"
    echo "ellipse $(($1 + 8 * s / 100)),$(($2 - 8 * s / 100)) $((15 * s / 100)),$((12 * s / 100)) 0,360"
}
convert -size 200x60 xc:none +antialias -draw "$(cloud 45 34 100; cloud 150 22 70)" -scale 200% PNG32:clouds.png

# Mountains, 320 x 150: a far bluish range and a nearer one with snow on the peaks.
FAR="0,70 30,40 60,62 95,28 135,60 175,34 215,66 255,22 295,58 320,70"
NEAR="0,95 40,58 75,88 115,44 160,92 200,62 240,90 280,52 320,95"
snow() { # X Y: a cap on the peak at (X, Y)
    echo "polygon $(($1 - 9)),$(($2 + 10)) $1,$2 $(($1 + 9)),$(($2 + 10)) $(($1 + 4)),$(($2 + 8)) $1,$(($2 + 12)) $(($1 - 4)),$(($2 + 8))"
}
convert -size 320x150 xc:none +antialias \
    -fill '#9aa6d6' -draw "polygon $FAR 320,150 0,150" \
    -fill '#f4f7ff' -draw "$(snow 95 28; snow 255 22; snow 175 34)" \
    -fill '#6f79ad' -draw "polygon $NEAR 320,150 0,150" \
    -fill '#e8eeff' -draw "$(snow 115 44; snow 280 52)" \
    -scale 200% PNG32:mountains.png

# Hills, 400 x 110: two rows of round hills with trees, solid below.
hill() { # CX CY RX RY: drawn again one width left or right when it crosses an edge
    echo "ellipse $1,$2 $3,$4 0,360"
    [ $(($1 - $3)) -lt 0 ] && echo "ellipse $(($1 + 400)),$2 $3,$4 0,360"
    [ $(($1 + $3)) -gt 400 ] && echo "ellipse $(($1 - 400)),$2 $3,$4 0,360"
    return 0
}
tree() { # X BASE-Y
    echo "fill #5a3d2a rectangle $1,$(($2 - 6)) $(($1 + 1)),$2"
    echo "fill #2f7a3e ellipse $1,$(($2 - 10)) 4,6 0,360"
    echo "fill #3f9450 ellipse $(($1 - 1)),$(($2 - 12)) 2,3 0,360"
}
convert -size 400x110 xc:none +antialias \
    -fill '#4f9f55' -draw "$(hill 40 60 70 34; hill 180 55 80 36; hill 320 62 90 30)" \
    -draw "rectangle 0,60 399,109" \
    -draw "$(tree 40 27; tree 170 21; tree 178 20; tree 300 34; tree 365 37)" \
    -fill '#67bb5f' -draw "$(hill 100 85 85 30; hill 260 82 95 32; hill 390 88 60 28)" \
    -draw "rectangle 0,85 399,109" \
    -draw "$(tree 60 60; tree 210 56; tree 218 55; tree 330 62)" \
    -scale 200% PNG32:hills.png

###############################################################################################
# Texts: the help line, the level titles, the banner at the end of a level, and the digits
# 0 to 9 and a slash for the coin counter (one 14 x 22 cell each).

text_box() { # OUT WIDTH HEIGHT POINTSIZE TEXT
    convert -size "$2x$3" xc:none -fill '#0000006a' -draw "roundrectangle 0,0 $(($2 - 1)),$(($3 - 1)) 9,9" \
        -font "$FONT" -pointsize "$4" -fill white -gravity center -annotate +0+0 "$5" -depth 8 "PNG32:$1"
}
text_box help.png 700 30 14 "←  →  or  A  D : walk      Space : jump      R : restart      N : next level      Esc : quit"
text_box title-1.png 300 44 24 "Level 1 · Meadow"
text_box title-2.png 300 44 24 "Level 2 · Dusk"
convert -size 440x64 xc:none -font "$FONT" -pointsize 34 -gravity center \
    -stroke '#5a2d00' -strokewidth 6 -fill '#5a2d00' -annotate +0+0 "All coins collected!" \
    -stroke none -fill '#ffd84a' -annotate +0+0 "All coins collected!" -depth 8 PNG32:banner.png
for c in 0 1 2 3 4 5 6 7 8 9 /; do
    convert -size 14x22 xc:none -font "$FONT" -pointsize 20 -gravity center \
        -stroke '#20242e' -strokewidth 3 -fill '#20242e' -annotate +0+0 "$c" \
        -stroke none -fill white -annotate +0+0 "$c" "$TMP/digit-$(printf %s "$c" | tr / s).png"
done
convert "$TMP"/digit-[0-9].png "$TMP/digit-s.png" +append +repage -depth 8 PNG32:digits.png

###############################################################################################
# Sounds: 16-bit mono WAV (the mixer of SDL 1.2 reads no 32-bit WAV).

snd() { # OUT EFFECTS...: a synthesised sound at 22050 Hz
    out=$1; shift
    sox -R -n -r 22050 -b 16 -c 1 "$out" "$@" # -R: the same noise on every run
}
snd jump.wav synth 0.16 square 320-760 fade t 0 0.16 0.06 vol 0.25
snd "$TMP/c1.wav" synth 0.07 square 988 vol 0.22
snd "$TMP/c2.wav" synth 0.28 square 1319 fade t 0 0.28 0.22 vol 0.22
sox "$TMP/c1.wav" "$TMP/c2.wav" coin.wav
snd land.wav synth 0.11 brownnoise lowpass 500 fade t 0 0.11 0.09 vol 0.9
snd fall.wav synth 0.6 triangle 880-180 fade t 0 0.6 0.2 vol 0.35
# The fire crackles: brown noise, band-limited, pulsing; one second that loops.
snd fire.wav synth 1.0 brownnoise synth 1.0 pinknoise mix tremolo 9 70 \
    highpass 300 lowpass 2400 fade t 0.02 1.0 0.02 vol 1.6
# A rising arpeggio for the end of a level.
n=0
for f in 523 659 784 1047; do
    n=$((n + 1))
    snd "$TMP/a$n.wav" synth 0.12 square "$f" fade t 0 0.12 0.04 vol 0.2
done
snd "$TMP/a5.wav" synth 0.5 square 1047 fade t 0 0.5 0.4 vol 0.2
sox "$TMP"/a[1-5].wav level.wav

# The same pictures give the same files: no dates in them.
for f in *.png; do
    convert "$f" -define png:exclude-chunks=date,time "PNG32:$f"
done

echo "Made the demo's images and sounds in $(pwd)."
