const NON_ASCII = /[^\x00-\x7f]/;

/**
 * Number of bytes of the UTF-8 encoding of `text`, counted without building the bytes.
 * A lone surrogate counts 3 bytes, as TextEncoder writes it as U+FFFD.
 */
export function utf8ByteLength(text: string): number {
  // Most diagram source is plain ASCII: one native scan settles it.
  if (!NON_ASCII.test(text)) return text.length;
  let bytes = text.length; // one byte per code unit, plus the extra bytes below
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80) continue;
    if (unit < 0x800) {
      bytes += 1;
    } else if (isHighSurrogate(unit) && isLowSurrogate(text.charCodeAt(i + 1))) {
      bytes += 2; // 4 bytes over 2 code units
      i++;
    } else {
      bytes += 2;
    }
  }
  return bytes;
}

const NEEDS_JSON_CARE = /["\\\x00-\x1f\u0080-\uffff]/;

/**
 * UTF-8 size of JSON.stringify(text), quotes included, without building either: JSON
 * escapes quotes, backslashes and control characters, and writes lone surrogates as
 * \uXXXX escapes.
 */
export function jsonStringUtf8Length(text: string): number {
  if (!NEEDS_JSON_CARE.test(text)) return text.length + 2;
  let bytes = 2;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0x20) {
      bytes += SHORT_ESCAPES.has(unit) ? 2 : 6;
    } else if (unit === 0x22 || unit === 0x5c) {
      bytes += 2;
    } else if (unit < 0x80) {
      bytes += 1;
    } else if (unit < 0x800) {
      bytes += 2;
    } else if (isHighSurrogate(unit) && isLowSurrogate(text.charCodeAt(i + 1))) {
      bytes += 4;
      i++;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      bytes += 6;
    } else {
      bytes += 3;
    }
  }
  return bytes;
}

// \b \t \n \f \r
const SHORT_ESCAPES = new Set([0x08, 0x09, 0x0a, 0x0c, 0x0d]);

function isHighSurrogate(unit: number): boolean {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function isLowSurrogate(unit: number): boolean {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

/** Lines when split at each line feed (CRLF counts once, a lone CR never splits). */
export function countLines(text: string): number {
  let lines = 1;
  for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) lines++;
  return lines;
}
