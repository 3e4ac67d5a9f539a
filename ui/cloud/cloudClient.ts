// The one cloud client of the interface: holds the Skyfold session, signs in and out,
// keeps the token valid, talks to the Skyfold API and uploads documents into projects.
import type { Session } from '@supabase/supabase-js';
import { openUrl as hostOpenUrl } from '../host/opener';
import { CloudError, cloudErrorFromResponse, errorText } from './cloudErrors';
import {
  AUTH_CALLBACK_PREFIX,
  CREDENTIAL_SERVICE,
  SIGN_IN_REDIRECT_URL,
  type CloudConfig,
} from './config';
import { CredentialStorage } from './credentialStorage';
import { DocumentLinkTable, type DocumentLinks } from './documentLinks';
import { createSkyfoldAuth, type CloudAuth } from './skyfoldAuth';
import { uuidV4 } from './uuid';

export interface CloudProject {
  readonly id: string;
  readonly title: string;
  readonly isUngrouped?: boolean;
  readonly [field: string]: unknown;
}

export interface CloudDiagram {
  readonly id: string;
  readonly [field: string]: unknown;
}

/** The fields of a workspace document that a cloud copy is made of. */
export interface CloudDocument {
  readonly id: string;
  readonly name: string;
  readonly language: string;
  readonly source: string;
}

export type OAuthProvider = 'github' | 'google';

export const STATUS = {
  noSignInUrl: 'Skyfold did not provide a sign-in URL.',
  browserOpened: 'Finish signing in in your browser, then return to Driftlantern.',
  linkSent: 'Check your email for the secure sign-in link.',
  signedIn: 'Signed in to Skyfold.',
  noSession: 'Sign-in completed, but no session was returned.',
  signInRequired: 'Sign in to access your Skyfold workspace.',
  sessionExpired: 'Your Skyfold session expired. Please sign in again.',
  projectNameRequired: 'Enter a name for the cloud project.',
  noDefaultProject: 'Skyfold did not return a default project.',
  synced: 'Synced to Skyfold.',
  unreadableResponse: 'Skyfold sent a response that could not be read.',
} as const;

/** A request that never got an answer (no network, dead endpoint), not a server's refusal. */
const unreachable = (error: unknown) => new Error(`Could not reach Skyfold: ${errorText(error)}`);

const REFRESH_MARGIN_MS = 30_000;
const DEFAULT_PROJECT_PROCEDURE = 'api_get_or_create_ungrouped_project';

export interface CloudClientOptions {
  config: CloudConfig | Promise<CloudConfig>;
  createAuth?: (config: CloudConfig, storage: CredentialStorage) => CloudAuth;
  credentialStorage?: CredentialStorage;
  fetch?: typeof fetch;
  linkStorage?: () => Storage;
  openUrl?: (url: string) => Promise<unknown>;
}

const byTitle = new Intl.Collator(undefined).compare;
const sortProjects = (projects: readonly CloudProject[]) =>
  [...projects].sort((a, b) => byTitle(String(a.title ?? ''), String(b.title ?? '')));

const isNotFound = (error: unknown) =>
  error instanceof CloudError && (error.code === 'DIAGRAM_NOT_FOUND' || error.status === 404);

export class CloudClient {
  private readonly listeners = new Set<() => void>();
  private readonly config: Promise<CloudConfig>;
  private readonly auth: Promise<CloudAuth>;
  private readonly fetchImpl: typeof fetch;
  private readonly openUrl: (url: string) => Promise<unknown>;
  private readonly links: DocumentLinkTable;
  readonly credentialStorage: CredentialStorage;

  private currentSession: Session | null = null;
  private currentProjects: readonly CloudProject[] = [];
  private loading = false;
  private message = '';
  private changes = 0;

  constructor(options: CloudClientOptions) {
    this.config = Promise.resolve(options.config);
    this.fetchImpl = options.fetch ?? ((input, init) => globalThis.fetch(input, init));
    this.openUrl = options.openUrl ?? hostOpenUrl;
    this.links = new DocumentLinkTable(options.linkStorage ?? (() => localStorage));
    this.credentialStorage =
      options.credentialStorage ??
      new CredentialStorage(CREDENTIAL_SERVICE, undefined, undefined, () => this.emit());
    const createAuth = options.createAuth ?? createSkyfoldAuth;
    this.auth = this.config.then((config) => {
      const auth = createAuth(config, this.credentialStorage);
      auth.onAuthStateChange((_event, session) => {
        this.currentSession = session;
        if (!session) this.currentProjects = [];
        this.emit();
      });
      return auth;
    });
  }

  get session(): Session | null {
    return this.currentSession;
  }
  get projects(): readonly CloudProject[] {
    return this.currentProjects;
  }
  get isLoading(): boolean {
    return this.loading;
  }
  get errorMessage(): string {
    return this.message;
  }
  get isSignedIn(): boolean {
    return this.currentSession !== null;
  }
  get email(): string {
    return this.currentSession?.user?.email || 'Signed in';
  }
  /** Why sign-ins are kept in memory only (the credential store failed); empty when it works. */
  get storageWarning(): string {
    return this.credentialStorage.unavailableReason;
  }
  /** Grows with every notification; a snapshot for renderers that compare values. */
  get version(): number {
    return this.changes;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  /** Stops the auth library's background refresh, as when the program's page goes away. */
  async dispose(): Promise<void> {
    const auth = await this.auth;
    await auth.stopAutoRefresh();
  }

  async restore(): Promise<void> {
    const auth = await this.auth;
    const { data, error } = await auth.getSession();
    if (error) throw error;
    this.currentSession = data.session;
    this.emit();
    if (data.session) await this.loadProjects();
  }

  async signInWithOAuth(provider: OAuthProvider): Promise<void> {
    await this.showingProgress(async () => {
      const auth = await this.auth;
      const { data, error } = await auth.signInWithOAuth({
        provider,
        options: { redirectTo: SIGN_IN_REDIRECT_URL, skipBrowserRedirect: true },
      });
      if (error) throw error;
      if (!data?.url) throw new Error(STATUS.noSignInUrl);
      await this.openUrl(data.url);
      this.message = STATUS.browserOpened;
    });
  }

  async sendSignInLink(address: string): Promise<void> {
    await this.showingProgress(async () => {
      const auth = await this.auth;
      const { error } = await auth.signInWithOtp({
        email: address.trim(),
        options: { emailRedirectTo: SIGN_IN_REDIRECT_URL },
      });
      if (error) throw error;
      this.message = STATUS.linkSent;
    });
  }

  async handleAuthCallback(url: string): Promise<void> {
    if (!url.startsWith(AUTH_CALLBACK_PREFIX)) return;
    await this.showingProgress(async () => {
      const auth = await this.auth;
      const parsed = new URL(url);
      const exchange = await auth.exchangeCodeForSession(parsed.searchParams.get('code') ?? '');
      if (exchange.error) {
        const fragment = new URLSearchParams(parsed.hash.replace(/^#/, ''));
        const accessToken = fragment.get('access_token');
        const refreshToken = fragment.get('refresh_token');
        if (!accessToken || !refreshToken) throw exchange.error;
        const { error } = await auth.setSession({
          access_token: accessToken,
          refresh_token: refreshToken,
        });
        if (error) throw error;
      }
      const { data, error } = await auth.getSession();
      if (error) throw error;
      this.currentSession = data.session;
      // The project load clears the status line on success, so the outcome is written after it.
      if (data.session) await this.loadProjects();
      this.message = data.session ? STATUS.signedIn : STATUS.noSession;
    });
  }

  async signOut(): Promise<void> {
    const auth = await this.auth;
    const { error } = await auth.signOut();
    if (error) throw error;
    this.currentSession = null;
    this.currentProjects = [];
    this.message = '';
    this.emit();
  }

  /** The access token of a session that stays valid for at least 30 more seconds. */
  async validToken(): Promise<string> {
    const auth = await this.auth;
    const { data, error } = await auth.getSession();
    if (error) throw error;
    let session = data.session;
    if (!session) throw new Error(STATUS.signInRequired);
    if ((session.expires_at ?? 0) * 1000 <= Date.now() + REFRESH_MARGIN_MS) {
      const refreshed = await auth.refreshSession();
      if (refreshed.error) throw refreshed.error;
      if (!refreshed.data.session) throw new Error(STATUS.sessionExpired);
      session = refreshed.data.session;
    }
    this.currentSession = session;
    return session.access_token;
  }

  /** One call to the Skyfold API; `path` is relative to the API base and carries its own query. */
  async request<T = unknown>(path: string, method = 'GET', body?: object): Promise<T> {
    const token = await this.validToken();
    const { apiBaseUrl } = await this.config;
    const headers: Record<string, string> = {
      accept: 'application/json',
      authorization: `Bearer ${token}`,
    };
    if (method !== 'GET') {
      headers['content-type'] = 'application/json';
      headers['idempotency-key'] = uuidV4();
    }
    const response = await this.fetchImpl(`${apiBaseUrl}/${path}`, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
    }).catch((error: unknown) => {
      throw unreachable(error);
    });
    if (!response.ok) throw await cloudErrorFromResponse(response);
    const text = await response.text();
    try {
      return (text === '' ? null : JSON.parse(text)) as T;
    } catch {
      throw new Error(STATUS.unreadableResponse);
    }
  }

  async loadProjects(): Promise<void> {
    if (!this.currentSession) return;
    await this.showingProgress(async () => {
      const page = await this.request<{ data?: unknown }>('me/projects?limit=100');
      if (!Array.isArray(page?.data)) throw new Error(STATUS.unreadableResponse);
      this.currentProjects = sortProjects((page.data as CloudProject[]).slice(0, 100));
      this.message = '';
    });
  }

  async createProject(name: string): Promise<CloudProject> {
    const title = name.trim();
    if (title === '') throw new Error(STATUS.projectNameRequired);
    return this.showingProgress(async () => {
      const project = await this.request<CloudProject>('me/projects', 'POST', { title });
      if (typeof project?.id !== 'string') throw new Error(STATUS.unreadableResponse);
      this.currentProjects = sortProjects([...this.currentProjects, project]);
      this.message = '';
      return project;
    });
  }

  async defaultProject(): Promise<CloudProject> {
    const known = this.currentProjects.find((project) => project.isUngrouped === true);
    if (known) return known;
    const token = await this.validToken();
    const { authUrl, publishableKey } = await this.config;
    const response = await this.fetchImpl(`${authUrl}/rest/v1/rpc/${DEFAULT_PROJECT_PROCEDURE}`, {
      method: 'POST',
      headers: {
        apikey: publishableKey,
        authorization: `Bearer ${token}`,
        'content-type': 'application/json',
      },
      body: '{}',
    }).catch((error: unknown) => {
      throw unreachable(error);
    });
    if (!response.ok) throw await cloudErrorFromResponse(response);
    await this.loadProjects();
    const created = this.currentProjects.find((project) => project.isUngrouped === true);
    if (!created) throw new Error(STATUS.noDefaultProject);
    return created;
  }

  /** Uploads a saved document into the default project; nothing happens while signed out. */
  async autoSync(document: CloudDocument): Promise<CloudDiagram | undefined> {
    if (!this.currentSession) return undefined;
    const project = await this.defaultProject();
    return this.syncDocument(document, project);
  }

  async syncDocument(document: CloudDocument, project: CloudProject): Promise<CloudDiagram> {
    const linkedId = this.linkedDiagramID(document.id, project.id);
    const body = { title: document.name, language: document.language, sourceCode: document.source };
    const create = () =>
      this.request<CloudDiagram>(
        `me/projects/${encodeURIComponent(project.id)}/diagrams`,
        'POST',
        body,
      );
    let diagram: CloudDiagram;
    if (linkedId === undefined) {
      diagram = await create();
    } else {
      try {
        diagram = await this.request<CloudDiagram>(
          `me/diagrams/${encodeURIComponent(linkedId)}`,
          'PATCH',
          body,
        );
      } catch (error) {
        if (!isNotFound(error)) throw error;
        this.removeLinkedDiagramID(document.id, project.id);
        diagram = await create();
      }
    }
    if (typeof diagram?.id !== 'string') throw new Error(STATUS.unreadableResponse);
    this.setLinkedDiagramID(document.id, project.id, diagram.id);
    this.message = STATUS.synced;
    this.emit();
    return diagram;
  }

  documentLinks(): DocumentLinks {
    return this.links.documentLinks();
  }
  linkedDiagramID(documentId: string, projectId: string): string | undefined {
    return this.links.linkedDiagramID(documentId, projectId);
  }
  setLinkedDiagramID(documentId: string, projectId: string, diagramId: string): void {
    this.links.setLinkedDiagramID(documentId, projectId, diagramId);
  }
  removeLinkedDiagramID(documentId: string, projectId: string): void {
    this.links.removeLinkedDiagramID(documentId, projectId);
  }
  moveDocumentLinks(oldId: string, newId: string): void {
    this.links.moveDocumentLinks(oldId, newId);
  }

  /** Runs an operation between beginLoading and finishLoading; its failure becomes the status line. */
  private async showingProgress<T>(operation: () => Promise<T>): Promise<T> {
    this.beginLoading();
    try {
      return await operation();
    } catch (error) {
      this.message = errorText(error);
      throw error;
    } finally {
      this.finishLoading();
    }
  }

  private beginLoading(): void {
    this.loading = true;
    this.emit();
  }

  private finishLoading(): void {
    this.loading = false;
    this.emit();
  }

  private emit(): void {
    this.changes += 1;
    for (const listener of [...this.listeners]) listener();
  }
}
