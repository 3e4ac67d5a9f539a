// A loopback stand-in for Skyfold: the part of the auth backend the client library calls
// (authorize, PKCE code exchange with real S256 verification, e-mail link, refresh, user,
// sign-out), the default-project remote procedure, and the four Skyfold API calls.
import { createHash, randomBytes, randomUUID } from 'node:crypto';
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface RecordedRequest {
  method: string;
  /** Path and query, e.g. "/v1/me/projects?limit=100". */
  path: string;
  headers: Record<string, string | string[] | undefined>;
  body: unknown;
  /** When the request arrived (Date.now()). */
  at: number;
}

export interface FakeProject {
  id: string;
  title: string;
  isUngrouped: boolean;
  ownerId: string;
}

export interface FakeDiagram {
  id: string;
  projectId: string;
  title: string;
  language: string;
  sourceCode: string;
}

/** A failure the next Skyfold API call answers with instead of doing its work. */
export type InjectedFailure =
  | 'not-found' // 404 with a detail and the code DIAGRAM_NOT_FOUND
  | 'rate-limited' // 429 whose JSON body holds only `detail`
  | 'bad-gateway'; // 502 without a body

interface PendingCode {
  challenge: string;
  method: string;
  email: string;
}

interface IssuedSession {
  userId: string;
  email: string;
  accessToken: string;
  refreshToken: string;
  expiresAt: number;
}

export const FAKE_PUBLISHABLE_KEY = 'fake-publishable-key-for-loopback-tests-000000';
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

const base64url = (data: Buffer | string) => Buffer.from(data).toString('base64url');

export class FakeCloudBackend {
  readonly requests: RecordedRequest[] = [];
  readonly projects: FakeProject[] = [];
  readonly diagrams = new Map<string, FakeDiagram>();
  /** Sign-in links "sent" by e-mail, newest last. */
  readonly emailLinks: string[] = [];
  /** Lifetime of new access tokens; a short one makes the client refresh before its next call. */
  sessionLifetimeSeconds = 3600;
  /** The e-mail address of users signing in through a provider; empty gives a user without one. */
  providerEmail = 'ada@example.test';
  private readonly failures: InjectedFailure[] = [];
  private readonly codes = new Map<string, PendingCode>();
  private readonly sessions = new Map<string, IssuedSession>();
  private readonly refreshTokens = new Map<string, IssuedSession>();
  private readonly seenIdempotencyKeys = new Set<string>();
  private server: Server | null = null;
  private port = 0;

  get url(): string {
    return `http://127.0.0.1:${this.port}`;
  }
  get authUrl(): string {
    return this.url;
  }
  get apiBaseUrl(): string {
    return `${this.url}/v1`;
  }
  get publishableKey(): string {
    return FAKE_PUBLISHABLE_KEY;
  }

  async start(): Promise<this> {
    const server = createServer((req, res) => {
      this.handle(req, res).catch((error: unknown) => {
        this.send(res, 500, { message: String(error) });
      });
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    this.server = server;
    this.port = (server.address() as AddressInfo).port;
    return this;
  }

  async close(): Promise<void> {
    const server = this.server;
    this.server = null;
    if (!server) return;
    server.closeAllConnections();
    await new Promise<void>((resolve) => server.close(() => resolve()));
  }

  /** The next Skyfold API calls fail in the given ways, one failure per call. */
  failNext(...failures: InjectedFailure[]): void {
    this.failures.push(...failures);
  }

  /** Skyfold API requests only (path under /v1/). */
  apiRequests(): RecordedRequest[] {
    return this.requests.filter((r) => r.path.startsWith('/v1/'));
  }

  /** Issues a session directly, as the backend does when it puts tokens into a link fragment. */
  issueSession(email = this.providerEmail): IssuedSession {
    return this.createSession(
      `user-${createHash('sha1').update(email).digest('hex').slice(0, 8)}`,
      email,
    );
  }

  private async handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const url = new URL(req.url ?? '/', this.url);
    const text = await readBody(req);
    let body: unknown = null;
    if (text !== '') {
      try {
        body = JSON.parse(text);
      } catch {
        body = text;
      }
    }
    const record: RecordedRequest = {
      method: req.method ?? 'GET',
      path: url.pathname + url.search,
      headers: req.headers,
      body,
      at: Date.now(),
    };
    if (record.method === 'OPTIONS') return this.send(res, 204, undefined);
    this.requests.push(record);
    const fields = (body && typeof body === 'object' ? body : {}) as Record<string, unknown>;
    if (url.pathname.startsWith('/auth/v1/')) return this.auth(url, record, fields, res);
    if (url.pathname === '/rest/v1/rpc/api_get_or_create_ungrouped_project') {
      return this.defaultProjectProcedure(record, res);
    }
    if (url.pathname.startsWith('/v1/')) return this.api(url, record, fields, res);
    this.send(res, 404, { message: 'No such route.' });
  }

  private auth(
    url: URL,
    request: RecordedRequest,
    fields: Record<string, unknown>,
    res: ServerResponse,
  ): void {
    const route = `${request.method} ${url.pathname}`;
    if (route === 'GET /auth/v1/authorize') {
      // The browser's leg: the user "signs in" and is sent back with a code bound to the challenge.
      const challenge = url.searchParams.get('code_challenge');
      const redirectTo = url.searchParams.get('redirect_to');
      if (!challenge || !redirectTo) {
        return this.send(res, 400, {
          error: 'invalid_request',
          error_description: 'PKCE required.',
        });
      }
      const code = this.rememberCode(
        challenge,
        url.searchParams.get('code_challenge_method'),
        this.providerEmail,
      );
      const target = `${redirectTo}${redirectTo.includes('?') ? '&' : '?'}code=${code}`;
      res.writeHead(302, { location: target, 'access-control-allow-origin': '*' });
      res.end();
      return;
    }
    if (!this.hasPublishableKey(request)) {
      return this.send(res, 401, { message: 'Invalid API key' });
    }
    if (route === 'POST /auth/v1/otp') {
      const email = typeof fields.email === 'string' ? fields.email : '';
      const challenge = typeof fields.code_challenge === 'string' ? fields.code_challenge : '';
      if (!email.includes('@')) {
        return this.send(res, 400, {
          code: 'validation_failed',
          msg: 'Unable to validate email address: invalid format',
        });
      }
      if (!challenge) return this.send(res, 400, { msg: 'PKCE required.' });
      const code = this.rememberCode(challenge, String(fields.code_challenge_method ?? ''), email);
      const redirectTo = url.searchParams.get('redirect_to') ?? 'driftlantern://auth/callback';
      this.emailLinks.push(`${redirectTo}${redirectTo.includes('?') ? '&' : '?'}code=${code}`);
      return this.send(res, 200, {});
    }
    if (route === 'POST /auth/v1/token') {
      const grant = url.searchParams.get('grant_type');
      if (grant === 'pkce') return this.exchangeCode(fields, res);
      if (grant === 'refresh_token') return this.refresh(fields, res);
      return this.send(res, 400, {
        error: 'unsupported_grant_type',
        error_description: 'Unsupported grant.',
      });
    }
    if (route === 'GET /auth/v1/user') {
      const session = this.sessionOf(request);
      if (!session) return this.send(res, 401, { code: 'bad_jwt', msg: 'invalid JWT' });
      return this.send(res, 200, this.user(session));
    }
    if (route === 'POST /auth/v1/logout') {
      const session = this.sessionOf(request);
      if (session) {
        this.sessions.delete(session.accessToken);
        this.refreshTokens.delete(session.refreshToken);
      }
      return this.send(res, 204, undefined);
    }
    this.send(res, 404, { msg: 'No such auth route.' });
  }

  private exchangeCode(fields: Record<string, unknown>, res: ServerResponse): void {
    const code = typeof fields.auth_code === 'string' ? fields.auth_code : '';
    const verifier = typeof fields.code_verifier === 'string' ? fields.code_verifier : '';
    const pending = this.codes.get(code);
    this.codes.delete(code);
    if (!pending) {
      return this.send(res, 404, {
        code: 'flow_state_not_found',
        msg: 'invalid flow state, no valid flow state found',
      });
    }
    const proof =
      pending.method.toLowerCase() === 's256'
        ? base64url(createHash('sha256').update(verifier).digest())
        : verifier;
    if (proof !== pending.challenge) {
      return this.send(res, 403, {
        code: 'bad_code_verifier',
        msg: 'code challenge does not match previously saved code verifier',
      });
    }
    const session = this.issueSession(pending.email);
    this.send(res, 200, this.sessionBody(session));
  }

  private refresh(fields: Record<string, unknown>, res: ServerResponse): void {
    const old = this.refreshTokens.get(String(fields.refresh_token ?? ''));
    if (!old) {
      return this.send(res, 400, {
        code: 'refresh_token_not_found',
        msg: 'Invalid Refresh Token: Refresh Token Not Found',
      });
    }
    this.refreshTokens.delete(old.refreshToken);
    this.sessions.delete(old.accessToken);
    this.send(res, 200, this.sessionBody(this.createSession(old.userId, old.email)));
  }

  private defaultProjectProcedure(request: RecordedRequest, res: ServerResponse): void {
    if (!this.hasPublishableKey(request))
      return this.send(res, 401, { message: 'Invalid API key' });
    const session = this.sessionOf(request);
    if (!session) return this.send(res, 401, { message: 'JWT expired', code: 'PGRST301' });
    let project = this.projects.find((p) => p.ownerId === session.userId && p.isUngrouped);
    if (!project) {
      project = {
        id: `project-${randomUUID()}`,
        title: 'Ungrouped',
        isUngrouped: true,
        ownerId: session.userId,
      };
      this.projects.push(project);
    }
    this.send(res, 200, project.id);
  }

  private api(
    url: URL,
    request: RecordedRequest,
    fields: Record<string, unknown>,
    res: ServerResponse,
  ): void {
    const session = this.sessionOf(request);
    if (!session)
      return this.send(res, 401, {
        title: 'Unauthorized',
        detail: 'A valid bearer token is required.',
      });
    if (request.method !== 'GET') {
      const key = String(request.headers['idempotency-key'] ?? '');
      if (!UUID_V4.test(key))
        return this.send(res, 400, { detail: 'An idempotency key (UUID v4) is required.' });
      if (this.seenIdempotencyKeys.has(key))
        return this.send(res, 409, { detail: 'Idempotency key reused.' });
      this.seenIdempotencyKeys.add(key);
    }
    const failure = this.failures.shift();
    if (failure === 'not-found')
      return this.send(res, 404, { detail: 'Diagram not found.', code: 'DIAGRAM_NOT_FOUND' });
    if (failure === 'rate-limited')
      return this.send(res, 429, { detail: 'Slow down: too many requests.' });
    if (failure === 'bad-gateway') return this.send(res, 502, undefined);

    const route = `${request.method} ${url.pathname}`;
    const own = this.projects.filter((p) => p.ownerId === session.userId);
    const publicProject = ({ ownerId: _owner, ...rest }: FakeProject) => rest;
    if (route === 'GET /v1/me/projects') {
      const limit = Number(url.searchParams.get('limit') ?? '20');
      return this.send(res, 200, { data: own.slice(0, limit).map(publicProject) });
    }
    if (route === 'POST /v1/me/projects') {
      const title = typeof fields.title === 'string' ? fields.title.trim() : '';
      if (!title)
        return this.send(res, 422, { title: 'Invalid project', detail: 'A title is required.' });
      const project = {
        id: `project-${randomUUID()}`,
        title,
        isUngrouped: false,
        ownerId: session.userId,
      };
      this.projects.push(project);
      return this.send(res, 201, publicProject(project));
    }
    const create = /^\/v1\/me\/projects\/([^/]+)\/diagrams$/.exec(url.pathname);
    if (request.method === 'POST' && create) {
      const projectId = decodeURIComponent(create[1]);
      if (!own.some((p) => p.id === projectId)) {
        return this.send(res, 404, { detail: 'Project not found.', code: 'PROJECT_NOT_FOUND' });
      }
      const diagram = { id: `diagram-${randomUUID()}`, projectId, ...diagramFields(fields) };
      this.diagrams.set(diagram.id, diagram);
      return this.send(res, 201, diagram);
    }
    const update = /^\/v1\/me\/diagrams\/([^/]+)$/.exec(url.pathname);
    if (request.method === 'PATCH' && update) {
      const existing = this.diagrams.get(decodeURIComponent(update[1]));
      if (!existing || !own.some((p) => p.id === existing.projectId)) {
        return this.send(res, 404, { detail: 'Diagram not found.', code: 'DIAGRAM_NOT_FOUND' });
      }
      const updated = { ...existing, ...diagramFields(fields) };
      this.diagrams.set(updated.id, updated);
      return this.send(res, 200, updated);
    }
    this.send(res, 404, { title: 'Not Found', detail: `No route ${route}.` });
  }

  private rememberCode(challenge: string, method: string | null, email: string): string {
    const code = randomUUID();
    this.codes.set(code, { challenge, method: method ?? 'plain', email });
    return code;
  }

  private createSession(userId: string, email: string): IssuedSession {
    const expiresAt = Math.floor(Date.now() / 1000) + this.sessionLifetimeSeconds;
    const header = base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
    const payload = base64url(
      JSON.stringify({
        sub: userId,
        email,
        exp: expiresAt,
        iat: expiresAt - this.sessionLifetimeSeconds,
        aud: 'authenticated',
        role: 'authenticated',
        session_id: randomUUID(),
      }),
    );
    const session: IssuedSession = {
      userId,
      email,
      accessToken: `${header}.${payload}.${base64url(randomBytes(16))}`,
      refreshToken: base64url(randomBytes(12)),
      expiresAt,
    };
    this.sessions.set(session.accessToken, session);
    this.refreshTokens.set(session.refreshToken, session);
    return session;
  }

  private sessionBody(session: IssuedSession) {
    return {
      access_token: session.accessToken,
      token_type: 'bearer',
      expires_in: session.expiresAt - Math.floor(Date.now() / 1000),
      expires_at: session.expiresAt,
      refresh_token: session.refreshToken,
      user: this.user(session),
    };
  }

  private user(session: IssuedSession) {
    return {
      id: session.userId,
      aud: 'authenticated',
      role: 'authenticated',
      ...(session.email ? { email: session.email } : {}),
      app_metadata: { provider: 'github' },
      user_metadata: {},
      created_at: '2026-01-01T00:00:00Z',
    };
  }

  /** The live session of the request's bearer token; expired or revoked tokens have none. */
  private sessionOf(request: RecordedRequest): IssuedSession | undefined {
    const header = String(request.headers.authorization ?? '');
    const token = header.startsWith('Bearer ') ? header.slice('Bearer '.length) : '';
    const session = this.sessions.get(token);
    if (!session || session.expiresAt * 1000 <= Date.now()) return undefined;
    return session;
  }

  private hasPublishableKey(request: RecordedRequest): boolean {
    return request.headers.apikey === FAKE_PUBLISHABLE_KEY;
  }

  private send(res: ServerResponse, status: number, body: unknown): void {
    const headers: Record<string, string> = {
      'access-control-allow-origin': '*',
      'access-control-allow-headers': '*',
      'access-control-allow-methods': 'GET, POST, PATCH, PUT, DELETE, OPTIONS',
    };
    if (body === undefined) {
      res.writeHead(status, headers);
      res.end();
      return;
    }
    res.writeHead(status, { ...headers, 'content-type': 'application/json' });
    res.end(JSON.stringify(body));
  }
}

function diagramFields(fields: Record<string, unknown>) {
  return {
    title: String(fields.title ?? ''),
    language: String(fields.language ?? ''),
    sourceCode: String(fields.sourceCode ?? ''),
  };
}

function readBody(req: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    req.on('data', (chunk: Buffer) => chunks.push(chunk));
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

/** Starts a fake on an ephemeral loopback port. */
export const startFakeCloudBackend = () => new FakeCloudBackend().start();
