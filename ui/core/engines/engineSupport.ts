// Small pieces every engine shares: failure wrapping and result building.

import { DiagramError, createDiagnostic, failureMessage, type DiagramDiagnostic } from '../errors';
import { emptySourceDiagnostics } from '../guards';
import type { RenderResult } from '../types';

/** A DiagramError passes unchanged; anything else becomes one with a single diagnostic. */
export function asDiagramError(failure: unknown, language: string, code: string): DiagramError {
  if (failure instanceof DiagramError) return failure;
  const message = failureMessage(failure);
  return new DiagramError(message, language, [createDiagnostic(code, message, language)], failure);
}

/** An already failed promise for an empty source, or nothing. */
export function emptySourceFailure(
  source: string,
  language: string,
  summary: string,
): Promise<never> | undefined {
  const diagnostics = emptySourceDiagnostics(source, language);
  if (diagnostics.length === 0) return undefined;
  return Promise.reject(new DiagramError(summary, language, diagnostics));
}

/** Runs a synchronous check and turns what it throws into a failed promise. */
export function checkUpFront(check: () => void): Promise<never> | undefined {
  try {
    check();
    return undefined;
  } catch (failure) {
    return Promise.reject(failure);
  }
}

export function svgResult(
  language: string,
  svg: string,
  diagnostics: readonly DiagramDiagnostic[],
  startedAt: number,
  initializedAt: number | undefined,
): RenderResult {
  return {
    language,
    format: 'svg',
    svg,
    diagnostics,
    metrics: {
      durationMs: performance.now() - startedAt,
      ...(initializedAt === undefined ? {} : { initializedInMs: initializedAt }),
    },
  };
}

/** Loads a runtime and returns how long the load took. */
export async function timedLoad(load: () => Promise<unknown>): Promise<number> {
  const startedAt = performance.now();
  await load();
  return performance.now() - startedAt;
}
