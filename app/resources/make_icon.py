# Draws the 32x32, 16-colour program icon: the three strokes of a river under a clear sky.
import struct, zlib
W = H = 32
pal = [(0,0,0),(128,0,0),(0,128,0),(128,128,0),(0,0,128),(128,0,128),(0,128,128),(192,192,192),
       (128,128,128),(255,0,0),(0,255,0),(255,255,0),(0,0,255),(255,0,255),(0,255,255),(255,255,255)]
SKY, DEEP, NAVY, SUN, WHITE, EDGE = 14, 6, 4, 11, 15, 8
px = [[SKY]*W for _ in range(H)]
for y in range(H):
    for x in range(W):
        if y >= 22: px[y][x] = DEEP
        if x in (0, W-1) or y in (0, H-1): px[y][x] = EDGE
# sun, upper right
for y in range(3, 11):
    for x in range(21, 29):
        if (x-24.5)**2 + (y-6.5)**2 <= 12.5: px[y][x] = SUN
# the three strokes: left one bends, middle short, right long
def stroke(points, width=3):
    for (x, y) in points:
        for dx in range(width):
            if 0 < x+dx < W-1 and 0 < y < H-1: px[y][x+dx] = NAVY
stroke([(9 - (y-4)//8 if y < 20 else 7 - (y-20)//3, y) for y in range(4, 28)])
stroke([(15, y) for y in range(8, 24)])
stroke([(22, y) for y in range(12, 29)])
# ripples on the water
for x in range(3, 29, 6):
    for dx in range(3):
        if px[25][x+dx] == DEEP: px[25][x+dx] = WHITE
raw = b''.join(b'\0' + bytes((row[x] << 4) | row[x+1] for x in range(0, W, 2)) for row in px)
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 4, 3, 0, 0, 0)) \
    + chunk(b'PLTE', b''.join(bytes(c) for c in pal)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
open('MAINICON.png', 'wb').write(png)
ico = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', 32, 32, 16, 0, 1, 4, len(png), 22) + png
open('jichuan.ico', 'wb').write(ico)
