// The one error shape of failed cloud calls, and the display text of any failure.

export class CloudError extends Error {
  readonly status: number;
  readonly code: string | undefined;

  constructor(message: string, status: number, code?: string) {
    super(message);
    this.name = 'CloudError';
    this.status = status;
    this.code = code;
  }
}

const present = (value: unknown): value is string | number =>
  (typeof value === 'string' && value !== '') || typeof value === 'number';

/** Builds the error of a non-2xx response: the server's detail, message or title, else the status. */
export async function cloudErrorFromResponse(response: Response): Promise<CloudError> {
  let body: Record<string, unknown> = {};
  try {
    const parsed: unknown = JSON.parse(await response.text());
    if (parsed && typeof parsed === 'object' && !Array.isArray(parsed)) {
      body = parsed as Record<string, unknown>;
    }
  } catch {
    body = {};
  }
  const text = [body.detail, body.message, body.title].find(present);
  const message = text !== undefined ? String(text) : `Cloud request failed (${response.status}).`;
  const code = present(body.code) ? String(body.code) : undefined;
  return new CloudError(message, response.status, code);
}

/** The message of an error object, or the text form of anything else thrown. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (error && typeof error === 'object' && 'message' in error) {
    return String((error as { message: unknown }).message);
  }
  return String(error);
}
