// The one failure shape of the diagram core: a DiagramError naming the language and
// carrying coded diagnostics. The preview and the assistant read only these.

export type DiagnosticSeverity = 'error' | 'warning' | 'info';

export interface DiagramDiagnostic {
  readonly severity: DiagnosticSeverity;
  /** Stable machine code, one of DIAGNOSTIC_CODES. */
  readonly code: string;
  /** One sentence for the user, shown unchanged. */
  readonly message: string;
  /** Language id of the render concerned (whatever the caller asked for). */
  readonly engine: string;
}

/** Every code a diagnostic may carry. */
export const DIAGNOSTIC_CODES = {
  EMPTY_SOURCE: 'EMPTY_SOURCE',
  EXTERNAL_RESOURCE_BLOCKED: 'EXTERNAL_RESOURCE_BLOCKED',
  RENDER_TIMEOUT: 'RENDER_TIMEOUT',
  RENDER_ABORTED: 'RENDER_ABORTED',
  ENGINE_INITIALIZE_TIMEOUT: 'ENGINE_INITIALIZE_TIMEOUT',
  SOURCE_TOO_LARGE: 'SOURCE_TOO_LARGE',
  TOO_MANY_LINES: 'TOO_MANY_LINES',
  QUEUE_FULL: 'QUEUE_FULL',
  CORE_DISPOSED: 'CORE_DISPOSED',
  MERMAID_PARSE_ERROR: 'MERMAID_PARSE_ERROR',
  MERMAID_RENDER_ERROR: 'MERMAID_RENDER_ERROR',
  GRAPHVIZ_PARSE_ERROR: 'GRAPHVIZ_PARSE_ERROR',
  GRAPHVIZ_RENDER_ERROR: 'GRAPHVIZ_RENDER_ERROR',
  GRAPHVIZ_WARNING: 'GRAPHVIZ_WARNING',
  GRAPHVIZ_ERROR: 'GRAPHVIZ_ERROR',
  MISSING_START: 'MISSING_START',
  MISSING_END: 'MISSING_END',
  REMOTE_INCLUDE_BLOCKED: 'REMOTE_INCLUDE_BLOCKED',
  PLANTUML_RENDER_ERROR: 'PLANTUML_RENDER_ERROR',
  D2_COMPILE_ERROR: 'D2_COMPILE_ERROR',
  D2_RENDER_ERROR: 'D2_RENDER_ERROR',
} as const;

export type DiagnosticCode = (typeof DIAGNOSTIC_CODES)[keyof typeof DIAGNOSTIC_CODES];

/** Codes that appear only in the core's event stream, never in a diagnostic. */
export const EVENT_ONLY_CODES = {
  DIAGRAM_ERROR: 'DIAGRAM_ERROR',
  UNKNOWN_ERROR: 'UNKNOWN_ERROR',
} as const;

/** The fixed diagnostic sentences (the others are built from values or library text). */
export const DIAGNOSTIC_MESSAGES = {
  EMPTY_SOURCE: 'Diagram source is empty.',
  RENDER_ABORTED: 'Rendering was aborted.',
  CORE_DISPOSED: 'Diagram Core has been disposed.',
  MERMAID_PARSE_ERROR: 'Invalid Mermaid syntax.',
  MISSING_START: 'PlantUML source should contain an @start directive.',
  MISSING_END: 'PlantUML source should contain an @end directive.',
  REMOTE_INCLUDE_BLOCKED: 'Remote PlantUML includes are disabled by default.',
} as const;

export function createDiagnostic(
  code: string,
  message: string,
  engine: string,
  severity: DiagnosticSeverity = 'error',
): DiagramDiagnostic {
  return { severity, code, message, engine };
}

export class DiagramError extends Error {
  override name: string = 'DiagramError';
  readonly language: string;
  readonly diagnostics: readonly DiagramDiagnostic[];

  constructor(
    message: string,
    language: string,
    diagnostics: readonly DiagramDiagnostic[] = [],
    cause?: unknown,
  ) {
    super(message, cause === undefined ? undefined : { cause });
    this.language = language;
    this.diagnostics = diagnostics;
  }
}

export class DiagramTimeoutError extends DiagramError {
  override name = 'DiagramTimeoutError';
  readonly timeoutMs: number;

  constructor(language: string, timeoutMs: number) {
    super(`Rendering timed out after ${timeoutMs} ms.`, language, [
      createDiagnostic(
        DIAGNOSTIC_CODES.RENDER_TIMEOUT,
        `Rendering exceeded ${timeoutMs} ms.`,
        language,
      ),
    ]);
    this.timeoutMs = timeoutMs;
  }
}

export class DiagramAbortError extends DiagramError {
  override name = 'DiagramAbortError';

  constructor(language: string) {
    super(DIAGNOSTIC_MESSAGES.RENDER_ABORTED, language, [
      createDiagnostic(
        DIAGNOSTIC_CODES.RENDER_ABORTED,
        DIAGNOSTIC_MESSAGES.RENDER_ABORTED,
        language,
        'info',
      ),
    ]);
  }
}

export class DiagramInitializeTimeoutError extends DiagramError {
  override name = 'DiagramInitializeTimeoutError';
  readonly timeoutMs: number;

  constructor(language: string, timeoutMs: number) {
    const message = `Loading the ${language} runtime exceeded ${timeoutMs} ms.`;
    super(message, language, [
      createDiagnostic(DIAGNOSTIC_CODES.ENGINE_INITIALIZE_TIMEOUT, message, language),
    ]);
    this.timeoutMs = timeoutMs;
  }
}

export class DiagramLimitError extends DiagramError {
  override name = 'DiagramLimitError';
  readonly code: string;

  constructor(language: string, code: string, message: string) {
    super(message, language, [createDiagnostic(code, message, language)]);
    this.code = code;
  }
}

export class DiagramDisposedError extends DiagramError {
  override name = 'DiagramDisposedError';

  constructor(language: string) {
    super(DIAGNOSTIC_MESSAGES.CORE_DISPOSED, language, [
      createDiagnostic(DIAGNOSTIC_CODES.CORE_DISPOSED, DIAGNOSTIC_MESSAGES.CORE_DISPOSED, language),
    ]);
  }
}

function hasMessage(value: unknown): value is { message: string } {
  // Duck-typed so errors from another realm (a worker, a library's own Error copy) count.
  return (
    typeof value === 'object' &&
    value !== null &&
    typeof (value as { message?: unknown }).message === 'string'
  );
}

function toText(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

/** The text of a library failure: an error's message, else the value as text. */
export function failureMessage(value: unknown): string {
  return hasMessage(value) ? value.message : toText(value);
}

/** The text shown under "Render error" and handed to the assistant's repair action. */
export function renderErrorText(failure: unknown): string {
  if (typeof failure === 'object' && failure !== null) {
    const diagnostics = (failure as { diagnostics?: unknown }).diagnostics;
    if (Array.isArray(diagnostics) && diagnostics.length > 0) {
      return diagnostics
        .map((entry: unknown) => (hasMessage(entry) ? entry.message : ''))
        .filter((message) => message !== '')
        .join('\n');
    }
  }
  return failureMessage(failure);
}

/** The code the core reports in a "render-error" event. */
export function failureEventCode(failure: unknown): string {
  if (failure instanceof DiagramError) {
    return failure.diagnostics[0]?.code ?? EVENT_ONLY_CODES.DIAGRAM_ERROR;
  }
  return EVENT_ONLY_CODES.UNKNOWN_ERROR;
}
