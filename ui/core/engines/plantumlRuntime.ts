// Loads PlantUML's web build: the global `Viz` script it lays out with (a classic
// script that must run as a script element; bundling it as a module never sets the
// global), then the PlantUML module itself. Both come from our own origin.

import vizGlobalUrl from '@plantuml/core/viz-global.js?url';

export interface PlantumlModule {
  renderToString(
    lines: string[],
    onSuccess: (svg: string) => void,
    onError: (message: unknown) => void,
    options: { dark: boolean },
  ): void;
}

interface VizGlobal {
  instance(): Promise<unknown>;
}

type PlantumlWindow = Window &
  typeof globalThis & {
    Viz?: VizGlobal;
    PLANTUML_STDLIB_LOADER?: (
      name: string,
      ok: () => void,
      fail: (message: string) => void,
    ) => boolean | void;
  };

const page = (): PlantumlWindow => window as PlantumlWindow;

let pendingVizLoad: Promise<void> | undefined;

function loadVizScript(): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    const script = document.createElement('script');
    script.src = vizGlobalUrl;
    script.async = true;
    script.onload = () =>
      page().Viz ? resolve() : reject(new Error('PlantUML Graphviz runtime did not initialize.'));
    script.onerror = () => reject(new Error('PlantUML Graphviz runtime failed to load.'));
    document.head.appendChild(script);
  });
}

/** Makes sure the global `Viz` exists; concurrent callers share one load, a failure is forgotten. */
export function ensureGlobalViz(): Promise<void> {
  if (page().Viz) return Promise.resolve();
  pendingVizLoad ??= loadVizScript().catch((failure: unknown) => {
    pendingVizLoad = undefined;
    throw failure;
  });
  return pendingVizLoad;
}

const sharedInstances = new WeakSet<VizGlobal>();

// PlantUML asks for a fresh Graphviz instance on every layout; one shared instance
// saves building a wasm instance each time. A failed instance is not kept.
function shareVizInstance(viz: VizGlobal): void {
  if (sharedInstances.has(viz)) return;
  const create = viz.instance.bind(viz);
  let shared: Promise<unknown> | undefined;
  viz.instance = () => {
    shared ??= create().catch((failure: unknown) => {
      shared = undefined;
      throw failure;
    });
    return shared;
  };
  sharedInstances.add(viz);
}

// PlantUML fetches these by relative script tags; serve them from our own bundle
// instead, and refuse anything else (its remote standard library) without a request.
const BUNDLED_LIBRARIES: Readonly<Record<string, () => Promise<unknown>>> = {
  'themes.js': () => import('@plantuml/core/themes.js'),
  'emoji.js': () => import('@plantuml/core/emoji.js'),
  'openiconic.js': () => import('@plantuml/core/openiconic.js'),
};

function installLibraryLoader(): void {
  page().PLANTUML_STDLIB_LOADER = (name, ok, fail) => {
    const fileName = name.split('/').pop() ?? name;
    const load = Object.hasOwn(BUNDLED_LIBRARIES, fileName)
      ? BUNDLED_LIBRARIES[fileName]
      : undefined;
    if (!load) {
      fail(`PlantUML library ${name} is not available offline.`);
      return true;
    }
    load().then(
      () => ok(),
      (failure: unknown) => fail(failure instanceof Error ? failure.message : String(failure)),
    );
    return true;
  };
}

/** The PlantUML runtime: global Viz first, then the module. */
export async function loadPlantumlRuntime(): Promise<PlantumlModule> {
  await ensureGlobalViz();
  const viz = page().Viz;
  if (viz) shareVizInstance(viz);
  installLibraryLoader();
  return (await import('@plantuml/core')) as unknown as PlantumlModule;
}
