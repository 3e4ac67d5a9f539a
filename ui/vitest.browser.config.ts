import { defineConfig } from 'vitest/config';
import { playwright } from '@vitest/browser-playwright';
import { fileURLToPath } from 'node:url';

// Tests that need a real browser engine (DOM parsing, text measurement, workers) run in
// Debian's Chromium; `*.browser.test.ts` files are kept out of the Node run.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  worker: { format: 'es' },
  // Pre-bundled up front so that discovering them mid-run does not reload the page.
  optimizeDeps: {
    include: [
      'dompurify',
      'mermaid',
      '@viz-js/viz',
      '@plantuml/core',
      '@plantuml/core/themes.js',
      '@plantuml/core/emoji.js',
      '@plantuml/core/openiconic.js',
    ],
  },
  test: {
    include: ['**/*.browser.test.ts'],
    exclude: ['**/node_modules/**'],
    testTimeout: 60000,
    hookTimeout: 60000,
    browser: {
      enabled: true,
      headless: true,
      screenshotFailures: false,
      provider: playwright({
        launchOptions: {
          executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
          args: [
            '--headless',
            '--no-sandbox',
            '--disable-gpu',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            '--no-first-run',
          ],
        },
      }),
      instances: [{ browser: 'chromium' }],
    },
  },
});
