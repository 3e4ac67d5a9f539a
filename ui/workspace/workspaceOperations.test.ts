import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { MemoryHost } from '../host/memoryHost';
import { resetDocumentCounter } from './documents';
import { ProviderKeyStore } from './keyStorage';
import { DEFAULT_SETTINGS } from './settings';
import { DIAGRAM_TEMPLATES } from './templates';
import { createWorkspaceOperations } from './workspaceOperations';
import {
  canExport,
  createWorkspaceStore,
  initialWorkspaceState,
  settingsLoaded,
} from './workspaceState';

let host: MemoryHost;

beforeEach(() => {
  resetDocumentCounter();
  host = new MemoryHost().install();
});

afterEach(() => host.uninstall());

function setup(settings = { ...DEFAULT_SETTINGS, hasCompletedLLMSetup: true }) {
  const store = createWorkspaceStore(initialWorkspaceState());
  store.update(settingsLoaded(settings));
  const storage = new Map<string, string>();
  const operations = createWorkspaceOperations(store, {
    persistence: {
      storage: {
        getItem: (k: string) => storage.get(k) ?? null,
        setItem: (k: string, v: string) => void storage.set(k, v),
      } as Storage,
      keyStore: new ProviderKeyStore(),
    },
  });
  return { store, operations, doc: () => store.getState().document };
}

const callsOf = (cmd: string) => host.calls.filter((call) => call.cmd === cmd);

describe('document ids and replacement', () => {
  it('follows the counter across new, open and new again', async () => {
    const { operations, doc } = setup();
    expect(doc()).toMatchObject({ id: 'document-1', name: 'Untitled.mmd', dirty: false });

    await operations.newDocument('plantuml');
    expect(doc()).toMatchObject({ id: 'document-2', name: 'Untitled.puml', language: 'plantuml' });
    expect(callsOf('dialog:message')).toHaveLength(0);

    host.files.set('/home/me/flow.gv', 'digraph { a -> b }');
    host.dialogAnswers.push({ dialog: 'open', path: '/home/me/flow.gv' });
    await operations.open();
    expect(doc()).toMatchObject({
      id: 'file:/home/me/flow.gv',
      name: 'flow.gv',
      path: '/home/me/flow.gv',
      language: 'graphviz',
      source: 'digraph { a -> b }',
      dirty: false,
    });
    expect(callsOf('dialog:open')[0].args).toMatchObject({
      multiple: false,
      directory: false,
      filters: [
        {
          name: 'Diagrams',
          extensions: [
            'd2',
            'mmd',
            'mermaid',
            'puml',
            'plantuml',
            'pu',
            'uml',
            'dot',
            'gv',
            'graphviz',
            'md',
            'txt',
          ],
        },
      ],
    });

    await operations.newDocument('mermaid');
    expect(doc().id).toBe('document-4');
  });

  it('recognises a built-in template and names other sources by the counter', async () => {
    const { operations, doc } = setup();
    const template = DIAGRAM_TEMPLATES[0];
    expect(await operations.loadTemplate(template.source, template.name, template.language)).toBe(
      true,
    );
    expect(doc()).toMatchObject({ id: `template:${template.id}`, name: `${template.name}.mmd` });

    await operations.loadTemplate(`${template.source}\n`, template.name, template.language);
    expect(doc().id).toBe('document-3');
  });

  it('asks before replacing a dirty document; "Keep editing" keeps everything', async () => {
    const { operations, store, doc } = setup();
    operations.editSource('flowchart LR\n  A --> B');
    host.dialogAnswers.push({ dialog: 'message', button: 'Keep editing' });
    await operations.newDocument('mermaid');

    expect(callsOf('dialog:message')[0].args).toEqual({
      message:
        '"Untitled.mmd" has unsaved changes. Discard them and create a new Mermaid document?',
      title: 'Unsaved changes',
      kind: 'warning',
      buttons: { ok: 'Discard changes', cancel: 'Keep editing' },
    });
    expect(doc()).toMatchObject({
      id: 'document-1',
      dirty: true,
      source: 'flowchart LR\n  A --> B',
    });

    host.dialogAnswers.push({ dialog: 'message', button: 'Discard changes' });
    expect(await operations.loadTemplate('graph', 'Mine', 'mermaid')).toBe(true);
    expect(doc()).toMatchObject({ name: 'Mine.mmd', dirty: false });
    expect(store.getState().notice).toBeNull();
  });

  it('abandons the operation with a notice when the question cannot be shown', async () => {
    const { operations, store, doc } = setup();
    operations.editSource('changed');
    host.failures.set('dialog:message', 'no display');
    expect(await operations.loadTemplate('graph', 'Mine', 'mermaid')).toBe(false);
    expect(doc().source).toBe('changed');
    expect(store.getState().notice).toBe(
      'Could not show the unsaved-changes confirmation: no display',
    );
  });

  it('keeps the previous document when opening fails, and a cancelled open changes nothing', async () => {
    const { operations, store, doc } = setup();
    store.update((s) => ({ ...s, notice: 'older notice' }));
    await operations.open();
    expect(store.getState()).toMatchObject({ notice: 'older notice', isOpening: false });

    host.dialogAnswers.push({ dialog: 'open', path: '/missing.mmd' });
    await operations.open();
    expect(doc().id).toBe('document-1');
    expect(store.getState().notice).toBe(
      'Could not open the document: No such file or directory (os error 2)',
    );
  });
});

describe('saving', () => {
  it('proposes diagram.{ext} with the language filter, then writes to the path without a dialog', async () => {
    const { operations, doc } = setup();
    await operations.newDocument('d2');
    host.dialogAnswers.push({ dialog: 'save', path: '/tmp/arch.d2' });
    await operations.save(false);

    expect(callsOf('dialog:save')[0].args).toEqual({
      defaultPath: 'diagram.d2',
      filters: [{ name: 'D2', extensions: ['d2'] }],
    });
    expect(doc()).toMatchObject({
      id: 'file:/tmp/arch.d2',
      name: 'arch.d2',
      path: '/tmp/arch.d2',
      dirty: false,
    });

    operations.editSource('a -> b');
    await operations.save(false);
    expect(callsOf('dialog:save')).toHaveLength(1);
    expect(host.files.get('/tmp/arch.d2')).toBe('a -> b');

    host.dialogAnswers.push({ dialog: 'save', cancel: true });
    await operations.save(true);
    expect(callsOf('dialog:save')[1].args).toMatchObject({ defaultPath: '/tmp/arch.d2' });
  });

  it('writes the snapshot and leaves newer text dirty when edited during the save', async () => {
    const { operations, store, doc } = setup();
    const hookCalls: [string, string][] = [];
    operations.setAfterSaveHook((previousId, saved) => void hookCalls.push([previousId, saved.id]));
    const before = doc().source;

    // Type while the save dialog is open: the edit lands before the host answers.
    const realInvoke = host.invoke.bind(host);
    host.invoke = async (cmd, args) => {
      if (cmd === 'dialog:save') operations.editSource(`${before}\n  X --> Y`);
      return realInvoke(cmd, args);
    };
    host.dialogAnswers.push({ dialog: 'save', path: '/work/flow.mmd' });
    await operations.save(false);

    expect(host.files.get('/work/flow.mmd')).toBe(before);
    expect(doc()).toMatchObject({
      id: 'file:/work/flow.mmd',
      name: 'flow.mmd',
      source: `${before}\n  X --> Y`,
      dirty: true,
    });
    expect(hookCalls).toEqual([['document-1', 'file:/work/flow.mmd']]);
    expect(store.getState().isSaving).toBe(false);
  });

  it('leaves a document that replaced the saved one alone, and reports write failures', async () => {
    const { operations, store, doc } = setup();
    const realInvoke = host.invoke.bind(host);
    host.invoke = async (cmd, args) => {
      if (cmd === 'dialog:save') await operations.newDocument('d2');
      return realInvoke(cmd, args);
    };
    host.dialogAnswers.push({ dialog: 'save', path: '/work/a.mmd' });
    await operations.save(false);
    expect(doc()).toMatchObject({ id: 'document-2', language: 'd2' });

    host.invoke = realInvoke;
    operations.editSource('x');
    host.failures.set('write_text_file', 'No space left on device (os error 28)');
    host.dialogAnswers.push({ dialog: 'save', path: '/work/b.d2' });
    await operations.save(false);
    expect(doc()).toMatchObject({ id: 'document-2', dirty: true });
    expect(store.getState().notice).toBe(
      'Could not save the document: No space left on device (os error 28)',
    );
  });
});

describe('render state', () => {
  it('with live rendering off, edits keep the rendered text and disable export until Render', () => {
    const { operations, store } = setup({
      ...DEFAULT_SETTINGS,
      hasCompletedLLMSetup: true,
      liveRender: false,
    });
    const rendered = store.getState().renderSource;
    operations.reportSvg('<svg/>');
    expect(canExport(store.getState())).toBe(true);

    operations.editSource('flowchart TD\n  A');
    expect(store.getState().renderSource).toBe(rendered);
    expect(canExport(store.getState())).toBe(false);

    const nonce = store.getState().renderNonce;
    operations.requestRender();
    expect(store.getState()).toMatchObject({
      renderSource: 'flowchart TD\n  A',
      renderNonce: nonce + 1,
    });
    operations.reportSvg('<svg/>');
    expect(canExport(store.getState())).toBe(true);

    operations.applyAssistantOutput('flowchart LR\n  B');
    expect(store.getState()).toMatchObject({
      renderSource: 'flowchart LR\n  B',
      renderNonce: nonce + 2,
    });
    expect(store.getState().document.dirty).toBe(true);
  });

  it('keeps a settings change for the run and says so when storage refuses the write', () => {
    const store = createWorkspaceStore(initialWorkspaceState());
    store.update(settingsLoaded({ ...DEFAULT_SETTINGS, hasCompletedLLMSetup: true }));
    const refusing = {
      getItem: () => null,
      setItem: () => {
        throw new Error('The quota has been exceeded.');
      },
    } as unknown as Storage;
    const operations = createWorkspaceOperations(store, {
      persistence: { storage: refusing, keyStore: new ProviderKeyStore() },
    });
    operations.updateSettings({ theme: 'dark' });
    expect(store.getState().settings?.theme).toBe('dark');
    expect(store.getState().notice).toBe(
      'Could not save the settings: The quota has been exceeded.',
    );
  });

  it('opens the settings panel from the menu without toggling; the button toggles', () => {
    const { operations, store } = setup();
    operations.togglePanel('settings');
    operations.openSettingsPanel();
    expect(store.getState().activePanel).toBe('settings');
    operations.togglePanel('settings');
    expect(store.getState().activePanel).toBeNull();
    operations.togglePanel('cloud');
    operations.togglePanel('templates');
    expect(store.getState().activePanel).toBe('templates');
  });
});
