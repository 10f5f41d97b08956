#!/bin/sh
# Draws the skinned window's pictures of the sample package with
# ImageMagick; the results are kept in Resource/ beside this script.
# Run it again after changing a drawing:  sh sample-skinned/draw.sh
#
# Every picture is drawn at its designed size (Name.png) and again at 150 %
# and 200 % (Name@1.5x.png, Name@2x.png) for scaled screens, each from the
# same drawing in designed coordinates: sharp at each size.
set -eu
cd "$(dirname "$0")/Resource"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
key='rgb(178,28,118)'  # the window's see-through colour: exactly this value

# Per scale: the file-name suffix, the factor, and sizes rounded as the
# program rounds designed pixels (half away from zero).
scale=100
suffix() { case $scale in 100) echo "" ;; 150) echo "@1.5x" ;; 200) echo "@2x" ;; esac; }
factor() { echo "$scale / 100" | bc -l; }
px() { echo $((($1 * scale + 50) / 100)); }
affine() { f=$(factor); echo "$f,0,0,$f,0,0"; }
pt() { echo "$1 * $(factor)" | bc -l; }

# Background, 800 x 600, one for each language: a rounded panel on the
# see-through colour, a title band (the drag area, y <= 94) and a light
# working area. No anti-aliasing on the edges: an edge pixel blended with
# the key colour would show as a fringe.
background() {  # suffix, subtitle, model line
  convert -size "$(px 800)x$(px 600)" "xc:$key" +antialias -affine "$(affine)" \
    -fill '#1f3c68' -draw 'roundrectangle 8,8 791,591 22,22' \
    -fill '#eef2f8' -draw 'roundrectangle 16,102 783,583 14,14' \
    -fill '#2b5591' -draw 'rectangle 16,94 783,96' \
    -affine 1,0,0,1,0,0 -antialias -font "$font" -fill white -pointsize "$(pt 30)" \
    -annotate "+$(px 40)+$(px 60)" 'Orvandel' \
    -fill '#a9c1e6' -pointsize "$(pt 16)" -annotate "+$(px 196)+$(px 60)" "$2" \
    -fill '#1f3c68' -pointsize "$(pt 15)" -annotate "+$(px 56)+$(px 150)" "$3" \
    -type TrueColor "PNG24:MainBack.$1$(suffix).png"
}

# The printer, 480 x 180, see-through around it.
printer() {
  convert -size "$(px 480)x$(px 180)" xc:none -affine "$(affine)" \
    -fill '#c9ced8' -stroke '#4a5160' -strokewidth 3 -draw 'roundrectangle 30,50 450,160 18,18' \
    -fill '#dfe3ea' -stroke '#4a5160' -strokewidth 3 -draw 'roundrectangle 60,20 420,70 10,10' \
    -fill '#2a2f38' -stroke none -draw 'rectangle 70,96 410,106' \
    -fill white -stroke '#8a8f99' -strokewidth 2 -draw 'rectangle 110,4 370,58' \
    -fill '#3cc83c' -stroke none -draw 'circle 420,130 428,130' \
    -fill '#4a5160' -draw 'rectangle 60,124 200,132' -draw 'rectangle 60,140 160,146' \
    "PNG32:PrinterPT200$(suffix).png"
}

# An image button: width x height, fill colour, text colour, text, output stem.
button() {
  convert -size "$(px "$1")x$(px "$2")" xc:none -affine "$(affine)" -fill "$3" -stroke '#1f3c68' -strokewidth 2 \
    -draw "roundrectangle 1,1 $(($1 - 2)),$(($2 - 2)) 8,8" \
    -affine 1,0,0,1,0,0 -font "$font" -pointsize "$(pt "$6")" -fill "$4" -stroke none -gravity center \
    -annotate +0+0 "$5" "PNG32:$7$(suffix).png"
}
# Normal and hover picture of a button with tag T: ButtonT1 and ButtonT2.
pair() {  # tag, width, height, point size, suffix, text
  button "$2" "$3" '#ffffff' '#1f3c68' "$6" "$4" "Button$(printf %02d $(($1 * 10 + 1))).$5"
  button "$2" "$3" '#f0a830' '#20242c' "$6" "$4" "Button$(printf %02d $(($1 * 10 + 2))).$5"
}
# The decoration under the install button (tag 10): a strip of 223 x 26 in a
# picture of 223 x 32, so that it keeps clear of both neighbours.
strip() {  # fill, text colour, text, output stem
  convert -size "$(px 223)x$(px 32)" xc:none -affine "$(affine)" -fill "$1" -stroke '#1f3c68' -strokewidth 1 \
    -draw 'roundrectangle 0,4 222,30 6,6' \
    -affine 1,0,0,1,0,0 -font "$font" -pointsize "$(pt 13)" -fill "$2" -stroke none -gravity center \
    -annotate "+0+$(px 4)" "$3" "PNG32:$4$(suffix).png"
}
texts() {  # suffix, manager, install, under install, guide, quick setup, website, folder
  pair 0 140 36 15 "$1" "$2"
  pair 1 226 60 26 "$1" "$3"
  strip '#ffffff' '#1f3c68' "$4" "Button101.$1"
  strip '#f0a830' '#20242c' "$4" "Button102.$1"
  pair 2 140 36 15 "$1" "$5"
  pair 3 140 36 15 "$1" "$6"
  pair 4 140 36 15 "$1" "$7"
  pair 5 140 36 15 "$1" "$8"
}

# Minimise and close, 36 x 36, normal (1) and hover (2).
small() {  # output stem, fill, lines
  convert -size "$(px 36)x$(px 36)" xc:none -affine "$(affine)" -fill "$2" -draw 'circle 18,18 18,2' \
    -stroke white -strokewidth 3 -draw "$3" "PNG32:$1$(suffix).png"
}

for scale in 100 150 200; do
  background EN 'Printer driver setup' 'PT-200  ·  24-pin flat-bed dot-matrix printer'
  background SC '打印机驱动程序安装' 'PT-200  ·  24 针平推式针式打印机'
  background TC '印表機驅動程式安裝' 'PT-200  ·  24 針平推式點陣印表機'
  printer
  texts EN 'Printer ports' 'Install' 'Connect the printer first' 'Install guide' 'Quick setup' 'Website' 'Driver folder'
  texts SC '打印机端口' '安装' '请先连接并打开打印机' '安装指南' '快速设置' '网站' '驱动程序文件夹'
  texts TC '印表機連接埠' '安裝' '請先連接並開啟印表機' '安裝指南' '快速設定' '網站' '驅動程式資料夾'
  small min1 '#2b5591' 'line 10,19 26,19'
  small min2 '#4f86d4' 'line 10,19 26,19'
  small Close1 '#2b5591' 'line 11,11 25,25 line 25,11 11,25'
  small Close2 '#d4463c' 'line 11,11 25,25 line 25,11 11,25'
done
