// Bundles the page's code with its npm packages (the editor, the zip
// library) into the site folder: page.js for the window, worker.js for the
// worker that runs the assembler; and copies index.html and writes
// favicon.ico there.  Nothing is fetched at run time.
//   node build.mjs <site folder> <examples .json>
import * as esbuild from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [site, examples] = process.argv.slice(2);

// "zavro:examples" is the examples menu, collected from examples/ at build time.
const examplesModule = {
  name: 'examples',
  setup(build) {
    build.onResolve({ filter: /^zavro:examples$/ }, () => ({ path: path.resolve(examples), namespace: 'file' }));
  },
};

const common = {
  bundle: true,
  minify: true,
  sourcemap: false,
  target: ['chrome100', 'firefox100', 'safari15'],
  format: 'iife',
  legalComments: 'eof',
  logLevel: 'warning',
  loader: { '.json': 'json' },
  plugins: [examplesModule],
};

await esbuild.build({ ...common, entryPoints: [path.join(here, 'src/main.js')], outfile: path.join(site, 'page.js') });
await esbuild.build({ ...common, entryPoints: [path.join(here, 'src/worker.js')], outfile: path.join(site, 'worker.js') });
fs.copyFileSync(path.join(here, 'index.html'), path.join(site, 'index.html'));

// favicon.ico: a browser asks for it beside a page that names no icon
// (manual.html, which is the packages' page as it is): 16x16 pixels, the
// page's accent colour with a light border, 32-bit, in an ICO file.
function icon() {
  const size = 16;
  const pixels = Buffer.alloc(size * size * 4);
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      const edge = x === 0 || y === 0 || x === size - 1 || y === size - 1;
      pixels.set(edge ? [0xf4, 0xf4, 0xf0, 0xff] : [0x8a, 0x5d, 0x2f, 0xff], (y * size + x) * 4);   // B G R A
    }
  const mask = Buffer.alloc((size * size) / 8);   // every pixel drawn
  const header = Buffer.alloc(40);
  header.writeUInt32LE(40, 0);
  header.writeInt32LE(size, 4);
  header.writeInt32LE(size * 2, 8);   // the colours and the mask
  header.writeUInt16LE(1, 12);
  header.writeUInt16LE(32, 14);
  const image = Buffer.concat([header, pixels, mask]);
  const file = Buffer.alloc(22);
  file.writeUInt16LE(1, 2);   // an icon
  file.writeUInt16LE(1, 4);   // one image
  file.writeUInt8(size, 6);
  file.writeUInt8(size, 7);
  file.writeUInt16LE(1, 10);
  file.writeUInt16LE(32, 12);
  file.writeUInt32LE(image.length, 14);
  file.writeUInt32LE(22, 18);
  return Buffer.concat([file, image]);
}
fs.writeFileSync(path.join(site, 'favicon.ico'), icon());
