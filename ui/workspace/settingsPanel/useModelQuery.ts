// The model list and status line of a settings view, fed by listModels.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listModels } from '../../assistant/modelClient';
import type { DesktopSettings } from '../settings';
import { modelsFoundText } from './providerChoice';

export interface ModelQueryTexts {
  loading: string;
  none: string;
}

export interface ModelQuery {
  models: string[];
  status: string;
  /** Queries the provider of `copy`; `onModels` gets a successful, non-stale list. */
  refresh(copy: DesktopSettings, onModels: (models: string[]) => void): void;
  /** Empties list and status, and drops the answers of queries still running. */
  clear(): void;
}

export function useModelQuery(texts: ModelQueryTexts): ModelQuery {
  const [models, setModels] = useState<string[]>([]);
  const [status, setStatus] = useState('');
  // Answers of queries started before the last clear (a provider switch) or before the
  // view closed are dropped; overlapping queries otherwise land in finishing order.
  const generation = useRef(0);
  useEffect(
    () => () => {
      generation.current += 1;
    },
    [],
  );

  const refresh = useCallback(
    (copy: DesktopSettings, onModels: (models: string[]) => void) => {
      const started = generation.current;
      setStatus(texts.loading);
      listModels(copy).then(
        (found) => {
          if (generation.current !== started) return;
          setModels(found);
          setStatus(found.length > 0 ? modelsFoundText(found.length) : texts.none);
          onModels(found);
        },
        (error: unknown) => {
          if (generation.current !== started) return;
          setModels([]);
          setStatus(error instanceof Error ? error.message : String(error));
        },
      );
    },
    [texts.loading, texts.none],
  );

  const clear = useCallback(() => {
    generation.current += 1;
    setModels([]);
    setStatus('');
  }, []);

  return { models, status, refresh, clear };
}
