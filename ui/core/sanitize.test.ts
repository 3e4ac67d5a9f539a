import { describe, expect, it } from 'vitest';
import { sanitizeSvg } from './sanitize';

describe('sanitizeSvg without a DOM', () => {
  it('refuses instead of returning unsanitised text', () => {
    expect(() => sanitizeSvg('<svg xmlns="http://www.w3.org/2000/svg"><script/></svg>')).toThrow(
      new TypeError(
        'SVG sanitization requires a supported DOMPurify DOM environment; refusing to return unsanitized SVG.',
      ),
    );
  });
});
