import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';

// One build serves the host (packed into the executable) and the end-to-end tests.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: '/',
  publicDir: 'public',
  build: {
    outDir: fileURLToPath(new URL('../build/ui', import.meta.url)),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    sourcemap: false,
    chunkSizeWarningLimit: 100000,
    reportCompressedSize: false,
  },
  worker: { format: 'es' },
});
