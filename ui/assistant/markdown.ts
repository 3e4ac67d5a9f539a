// Model answers are Markdown from an outside service: render, then keep plain HTML only.
import DOMPurify from 'dompurify';
import { marked } from 'marked';

export function markdownToSafeHtml(text: string): string {
  const html = marked.parse(text, { gfm: true, breaks: true, async: false }) as string;
  return DOMPurify.sanitize(html, { USE_PROFILES: { html: true } });
}
