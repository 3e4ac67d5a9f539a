// Runs a TypeScript benchmark module through Vite's module loader and calls its main().
// Usage: node ui/core/bench/run.mjs [path/to/file.bench.ts]
import { createServer } from 'vite';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const target = path.resolve(process.argv[2] ?? path.join(here, 'core-overhead.bench.ts'));
const server = await createServer({
  configFile: false,
  root: path.resolve(here, '..', '..'),
  logLevel: 'error',
  appType: 'custom',
  server: { middlewareMode: true, hmr: false, watch: null },
});
try {
  const module = await server.ssrLoadModule(target);
  await module.main();
} finally {
  await server.close();
}
