// Draws the application icon (a lantern over a drifting wave on a slate tile) at the sizes
// the window and desktop use. Run once: node scripts/draw-icons.mjs; the PNGs are committed.
import { PNG } from 'pngjs';
import { writeFileSync, mkdirSync } from 'node:fs';

const out = new URL('../host/resources/icons/', import.meta.url);
mkdirSync(out, { recursive: true });

// Signed distance helpers in a unit square (0..1).
const roundedBox = (x, y, cx, cy, hw, hh, r) => {
  const qx = Math.abs(x - cx) - hw + r;
  const qy = Math.abs(y - cy) - hh + r;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
};
const circle = (x, y, cx, cy, r) => Math.hypot(x - cx, y - cy) - r;

function shade(x, y) {
  // Layers from back to front: [coverage distance, rgba].
  const layers = [];
  const tile = roundedBox(x, y, 0.5, 0.5, 0.46, 0.46, 0.16);
  const glowR = Math.hypot(x - 0.5, y - 0.47);
  const bg = [30 + 20 * (1 - y), 52 + 24 * (1 - y), 64 + 20 * (1 - y)];
  const glow = Math.max(0, 1 - glowR / 0.36);
  layers.push([
    tile,
    [bg[0] + 120 * glow * glow, bg[1] + 80 * glow * glow, bg[2] + 10 * glow, 255],
  ]);
  // Wave: the "drift" under the lantern.
  const waveY = 0.8 + 0.035 * Math.sin((x - 0.15) * Math.PI * 4);
  layers.push([Math.max(Math.abs(y - waveY) - 0.022, tile), [94, 196, 201, 255]]);
  // Handle ring and cap.
  layers.push([Math.abs(circle(x, y, 0.5, 0.2, 0.065)) - 0.018, [226, 232, 236, 255]]);
  layers.push([roundedBox(x, y, 0.5, 0.3, 0.16, 0.04, 0.03), [226, 232, 236, 255]]);
  // Glass body with the flame glow.
  const body = roundedBox(x, y, 0.5, 0.5, 0.14, 0.18, 0.07);
  const flame = Math.max(0, 1 - Math.hypot((x - 0.5) * 1.5, y - 0.52) / 0.17);
  layers.push([body, [255, 186 + 50 * flame, 72 + 120 * flame * flame, 255]]);
  // Frame bars and base.
  layers.push([Math.max(Math.abs(x - 0.5) - 0.012, Math.abs(y - 0.5) - 0.17), [120, 72, 28, 200]]);
  layers.push([roundedBox(x, y, 0.5, 0.7, 0.17, 0.035, 0.03), [226, 232, 236, 255]]);
  return layers;
}

function draw(size) {
  const png = new PNG({ width: size, height: size });
  const ss = 4; // supersampling per axis
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let r = 0,
        g = 0,
        b = 0,
        a = 0;
      for (let sy = 0; sy < ss; sy++) {
        for (let sx = 0; sx < ss; sx++) {
          const x = (px + (sx + 0.5) / ss) / size;
          const y = (py + (sy + 0.5) / ss) / size;
          let cr = 0,
            cg = 0,
            cb = 0,
            ca = 0;
          for (const [d, [lr, lg, lb, la]] of shade(x, y)) {
            if (d > 0) continue;
            const alpha = la / 255;
            cr = lr * alpha + cr * (1 - alpha);
            cg = lg * alpha + cg * (1 - alpha);
            cb = lb * alpha + cb * (1 - alpha);
            ca = alpha + ca * (1 - alpha);
          }
          r += cr;
          g += cg;
          b += cb;
          a += ca;
        }
      }
      const n = ss * ss;
      const i = (py * size + px) * 4;
      const alpha = a / n;
      png.data[i] = alpha ? Math.min(255, r / n / alpha) : 0;
      png.data[i + 1] = alpha ? Math.min(255, g / n / alpha) : 0;
      png.data[i + 2] = alpha ? Math.min(255, b / n / alpha) : 0;
      png.data[i + 3] = Math.round(alpha * 255);
    }
  }
  writeFileSync(new URL(`icon-${size}.png`, out), PNG.sync.write(png));
}

for (const size of [32, 64, 128, 256]) draw(size);
