// Streamed answers of many megabytes through the real client: prints throughput and the
// longest stall of the event loop while reading, which is what the window would feel.
// The body is served by a separate process so only the client's work is measured.
// Run: node ui/core/bench/run.mjs ui/assistant/bench/stream.bench.ts
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import {
  DEFAULT_SWITCHES,
  streamedChatBody,
  type FakeProviderSwitches,
} from '../../../tests/fakes/modelProvider';
import { defaultSettings } from '../../workspace/settings';
import { requestCompletion } from '../modelClient';

const MiB = 1024 * 1024;
const CHUNK = 16 * 1024;

// Serves one file to every request in 16 KiB writes, honouring back-pressure.
const SERVER = `
const http = require('http'), fs = require('fs');
const body = fs.readFileSync(process.argv[1]);
http.createServer((request, response) => {
  request.resume();
  request.on('end', async () => {
    response.writeHead(200, { 'Content-Type': 'application/x-ndjson' });
    for (let offset = 0; offset < body.length; offset += ${CHUNK}) {
      if (!response.write(body.subarray(offset, offset + ${CHUNK})))
        await new Promise((resolve) => response.once('drain', resolve));
    }
    response.end();
  });
}).listen(0, '127.0.0.1', function () { console.log(this.address().port); });
`;

interface Case {
  name: string;
  format: 'ollama' | 'openAI';
  switches: Partial<FakeProviderSwitches>;
}

const manyPieces = Array.from({ length: 80_000 }, (_, i) => `line ${i} ${'é→🙂'.repeat(20)}\n`);

const CASES: Case[] = [
  { name: 'Ollama, 80k lines', format: 'ollama', switches: { pieces: manyPieces } },
  {
    name: 'OpenAI-style, 80k lines, CRLF',
    format: 'openAI',
    switches: { pieces: manyPieces, lineEnding: '\r\n' },
  },
  { name: 'Ollama, one 8 MiB line', format: 'ollama', switches: { pieces: ['x'.repeat(8 * MiB)] } },
];

async function serve(file: string): Promise<{ url: string; stop: () => void }> {
  const child = spawn(process.execPath, ['-e', SERVER, file], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const port = await new Promise<string>((resolve) =>
    child.stdout.once('data', (data: Buffer) => resolve(data.toString().trim())),
  );
  return { url: `http://127.0.0.1:${port}`, stop: () => child.kill() };
}

/** Longest gap between timer ticks while `work` runs. */
async function withStallProbe<T>(work: () => Promise<T>) {
  let last = performance.now();
  let maxStallMs = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    maxStallMs = Math.max(maxStallMs, now - last);
    last = now;
  }, 1);
  try {
    return { result: await work(), maxStallMs };
  } finally {
    clearInterval(timer);
  }
}

export async function main(): Promise<void> {
  // The machine's own noise: the same probe while the loop is idle.
  const idle = await withStallProbe(() => new Promise((resolve) => setTimeout(resolve, 2000)));
  console.log(`idle loop for 2000 ms: longest stall ${idle.maxStallMs.toFixed(1)} ms`);
  const folder = mkdtempSync(join(tmpdir(), 'model-stream-bench-'));
  try {
    for (const { name, format, switches } of CASES) {
      const file = join(folder, 'body');
      writeFileSync(file, streamedChatBody(format, { ...DEFAULT_SWITCHES, ...switches }));
      const server = await serve(file);
      try {
        const settings = {
          ...defaultSettings(),
          provider: format === 'ollama' ? ('ollama' as const) : ('openAICompatible' as const),
          ollamaEndpoint: server.url,
          openAICompatibleEndpoint: server.url,
          model: 'bench',
          stream: true,
        };
        const started = performance.now();
        const { result, maxStallMs } = await withStallProbe(() =>
          requestCompletion(settings, [{ role: 'user', content: 'go' }]),
        );
        const seconds = (performance.now() - started) / 1000;
        const mib = Buffer.byteLength(result) / MiB;
        console.log(
          `${name}: ${mib.toFixed(1)} MiB answer in ${(seconds * 1000).toFixed(0)} ms ` +
            `(${(mib / seconds).toFixed(1)} MiB/s), longest stall ${maxStallMs.toFixed(1)} ms`,
        );
      } finally {
        server.stop();
      }
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
