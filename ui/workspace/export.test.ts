import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MemoryHost } from '../host/memoryHost';
import { EXPORT_REFUSED_NOTICE, PNG_NO_CANVAS, exportPng, exportSvg } from './export';

const SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" width="4" height="3"><rect fill="#6b7280"/></svg>\n';
const PNG_BYTES = [137, 80, 78, 71, 0, 255];
const rasterise = async () => PNG_BYTES;

let host: MemoryHost;
beforeEach(() => {
  host = new MemoryHost().install();
});
afterEach(() => host.uninstall());

const saveDialogCalls = () => host.calls.filter((call) => call.cmd === 'dialog:save');

describe('export', () => {
  it.each([
    ['svg', () => exportSvg({ canExport: false, svg: SVG })],
    ['png', () => exportPng({ canExport: false, svg: SVG }, rasterise)],
  ])(
    'refuses %s while the current text has no successful render, without a dialog',
    async (_, run) => {
      expect(await run()).toBe(EXPORT_REFUSED_NOTICE);
      expect(host.calls).toEqual([]);
    },
  );

  it('writes the SVG text unchanged to the chosen path, proposing diagram.svg', async () => {
    host.dialogAnswers.push({ dialog: 'save', path: '/tmp/out/flow.svg' });
    expect(await exportSvg({ canExport: true, svg: SVG })).toBeNull();
    expect(host.files.get('/tmp/out/flow.svg')).toBe(SVG);
    expect(saveDialogCalls()[0].args).toEqual({
      defaultPath: 'diagram.svg',
      filters: [{ name: 'SVG', extensions: ['svg'] }],
    });
  });

  it('writes the PNG bytes as a list of byte values, proposing diagram.png', async () => {
    host.dialogAnswers.push({ dialog: 'save', path: '/tmp/out/d.png' });
    expect(await exportPng({ canExport: true, svg: SVG }, rasterise)).toBeNull();
    expect(host.files.get('/tmp/out/d.png')).toEqual(PNG_BYTES);
    expect(saveDialogCalls()[0].args).toEqual({
      defaultPath: 'diagram.png',
      filters: [{ name: 'PNG', extensions: ['png'] }],
    });
  });

  it.each([
    ['svg', () => exportSvg({ canExport: true, svg: SVG })],
    ['png', () => exportPng({ canExport: true, svg: SVG }, rasterise)],
  ])('a cancelled %s dialog writes nothing and clears the notice', async (_, run) => {
    host.dialogAnswers.push({ dialog: 'save', cancel: true });
    expect(await run()).toBeNull();
    expect(host.files.size).toBe(0);
    expect(host.calls.map((call) => call.cmd)).toEqual(['dialog:save']);
  });

  it.each([
    [
      'host write failure (svg)',
      () => exportSvg({ canExport: true, svg: SVG }),
      'write_text_file',
      'Could not export SVG: Permission denied (os error 13)',
    ],
    [
      'host write failure (png)',
      () => exportPng({ canExport: true, svg: SVG }, rasterise),
      'write_binary_file',
      'Could not export PNG: Permission denied (os error 13)',
    ],
  ])('%s becomes the notice', async (_, run, command, notice) => {
    host.dialogAnswers.push({ dialog: 'save', path: '/read-only/x' });
    host.failures.set(command, 'Permission denied (os error 13)');
    expect(await run()).toBe(notice);
  });

  it('a rasterising failure is reported without asking for a path', async () => {
    const failing = async (): Promise<number[]> => {
      throw new Error(PNG_NO_CANVAS);
    };
    expect(await exportPng({ canExport: true, svg: SVG }, failing)).toBe(
      `Could not export PNG: ${PNG_NO_CANVAS}`,
    );
    expect(host.calls).toEqual([]);
  });
});
