// Reads a streamed HTTP body as text lines, as they arrive.
//
// Multi-byte characters split across chunks are carried over by the decoder; only the
// one incomplete line is kept between chunks, and a last line without a line feed is
// still handed on when the body ends.

export async function forEachLine(
  body: ReadableStream<Uint8Array>,
  onLine: (line: string) => void,
): Promise<void> {
  const reader = body.getReader();
  const decoder = new TextDecoder('utf-8');
  let pending = '';
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      pending = emitCompleteLines(pending, decoder.decode(value, { stream: true }), onLine);
    }
    pending = emitCompleteLines(pending, decoder.decode(), onLine);
    if (pending.length > 0) onLine(pending);
  } finally {
    reader.releaseLock();
  }
}

/** Hands on every complete line of pending + text and returns the incomplete rest. */
function emitCompleteLines(pending: string, text: string, onLine: (line: string) => void): string {
  // Search only the new text: a long line arriving in many chunks stays linear.
  let newline = text.indexOf('\n');
  if (newline < 0) return pending + text;
  onLine(pending + text.slice(0, newline));
  let start = newline + 1;
  while ((newline = text.indexOf('\n', start)) >= 0) {
    onLine(text.slice(start, newline));
    start = newline + 1;
  }
  return text.slice(start);
}
