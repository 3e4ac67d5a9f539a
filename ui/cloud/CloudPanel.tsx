// The Skyfold side panel: sign-in, account, projects and "sync now". It holds no cloud state
// of its own; it draws the cloud client and redraws on every notification.
import { useEffect, useState, useSyncExternalStore, type KeyboardEvent } from 'react';
import type { CloudClient, CloudDiagram, CloudDocument, CloudProject } from './cloudClient';
import { sharedCloudClient } from './sharedCloudClient';
import './cloud.css';

export interface CloudPanelProps {
  document: Pick<CloudDocument, 'name'>;
  onClose(): void;
  /** Synchronises the current document into the project, or the default one without a project. */
  onSync(project: CloudProject | undefined): Promise<CloudDiagram | undefined> | void;
  client?: CloudClient;
}

const SUCCESS_PREFIXES = ['Signed in', 'Synced', 'Check your email', 'Finish signing'];

export const statusClass = (message: string) =>
  SUCCESS_PREFIXES.some((prefix) => message.startsWith(prefix)) ? 'success' : 'error';

/** The panel reports failures through the client's status line; a rejected action ends here. */
const swallow = (action: Promise<unknown> | void) => {
  void Promise.resolve(action).catch(() => {});
};

export function CloudPanel({ document, onClose, onSync, client: given }: CloudPanelProps) {
  const [client] = useState(() => given ?? sharedCloudClient());
  useSyncExternalStore(
    (listener) => client.subscribe(listener),
    () => client.version,
  );
  const [email, setEmail] = useState('');
  const [selectedProjectId, setSelectedProjectId] = useState('');
  const [newProjectName, setNewProjectName] = useState('');
  const { isSignedIn, isLoading, errorMessage, projects } = client;

  useEffect(() => {
    // The workspace restores at its own start as well; a failure here changes nothing.
    swallow(client.restore());
  }, [client]);

  const projectCount = projects.length;
  useEffect(() => {
    if (selectedProjectId === '' && projectCount > 0) setSelectedProjectId(projects[0].id);
    // Evaluated again only when the number of projects changes; a selection once made is kept.
  }, [projectCount]); // eslint-disable-line react-hooks/exhaustive-deps

  const createProject = () => {
    swallow(
      client.createProject(newProjectName).then((project) => {
        setSelectedProjectId(project.id);
        setNewProjectName('');
      }),
    );
  };

  const onNewProjectKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    createProject();
  };

  const syncNow = () => {
    swallow(onSync(projects.find((project) => project.id === selectedProjectId)));
  };

  return (
    <aside className="side-panel cloud-panel" aria-label="Skyfold">
      <header className="settings-header">
        <div>
          <h3>Skyfold</h3>
          <p className="cloud-subtitle">Sign in and keep your diagrams in sync.</p>
        </div>
        <button
          type="button"
          className="settings-close"
          aria-label="Close Skyfold"
          onClick={onClose}
        >
          ×
        </button>
      </header>
      <div className="cloud-content">
        {isSignedIn ? (
          <>
            <div className="cloud-account">
              <span className="cloud-avatar" aria-hidden="true">
                ☁
              </span>
              <div className="cloud-account-text">
                <strong className="cloud-email" title={client.email}>
                  {client.email}
                </strong>
                <span className="cloud-account-kind">Skyfold account</span>
              </div>
              <button
                type="button"
                className="settings-secondary"
                disabled={isLoading}
                onClick={() => swallow(client.signOut())}
              >
                Sign out
              </button>
            </div>
            <section className="cloud-section">
              <div className="cloud-section-heading">
                <h4>Projects</h4>
                <button
                  type="button"
                  className="settings-secondary"
                  disabled={isLoading}
                  onClick={() => swallow(client.loadProjects())}
                >
                  Refresh
                </button>
              </div>
              {projectCount > 0 ? (
                <label>
                  Sync target
                  <select
                    value={selectedProjectId}
                    onChange={(event) => setSelectedProjectId(event.target.value)}
                  >
                    {projects.map((project) => (
                      <option key={project.id} value={project.id}>
                        {project.title}
                        {project.isUngrouped ? ' (Default)' : ''}
                      </option>
                    ))}
                  </select>
                </label>
              ) : (
                <p className="settings-note">
                  No projects yet. Saving a document automatically creates the default project.
                </p>
              )}
              <div className="cloud-new-project">
                <input
                  type="text"
                  aria-label="New project name"
                  placeholder="New project name"
                  value={newProjectName}
                  onChange={(event) => setNewProjectName(event.target.value)}
                  onKeyDown={onNewProjectKey}
                />
                <button
                  type="button"
                  className="settings-secondary"
                  disabled={isLoading || newProjectName.trim() === ''}
                  onClick={createProject}
                >
                  Create
                </button>
              </div>
            </section>
            <section className="cloud-section">
              <h4>Current diagram</h4>
              <p className="settings-note">
                <strong>{document.name}</strong> will sync to the selected project. Saving a local
                file also syncs it to your default cloud project.
              </p>
              <button
                type="button"
                className="settings-save"
                disabled={isLoading}
                onClick={syncNow}
              >
                {isLoading ? 'Working…' : 'Sync current diagram'}
              </button>
            </section>
          </>
        ) : (
          <section className="cloud-auth">
            <h4>Sign in to sync</h4>
            <p className="settings-note">
              Use a secure browser sign-in. Driftlantern receives only your authenticated cloud
              session.
            </p>
            <button
              type="button"
              className="cloud-provider"
              disabled={isLoading}
              onClick={() => swallow(client.signInWithOAuth('github'))}
            >
              Continue with GitHub
            </button>
            <button
              type="button"
              className="cloud-provider"
              disabled={isLoading}
              onClick={() => swallow(client.signInWithOAuth('google'))}
            >
              Continue with Google
            </button>
            <div className="cloud-divider">
              <span>or</span>
            </div>
            <label>
              Email
              <input
                type="email"
                placeholder="you@example.com"
                autoComplete="email"
                value={email}
                onChange={(event) => setEmail(event.target.value)}
              />
            </label>
            <button
              type="button"
              className="settings-save"
              disabled={isLoading || email.trim() === ''}
              onClick={() => swallow(client.sendSignInLink(email))}
            >
              {isLoading ? 'Sending…' : 'Email me a sign-in link'}
            </button>
          </section>
        )}
        {client.storageWarning !== '' && (
          <p className="settings-note cloud-storage-note">
            The system keyring could not be reached, so your Skyfold sign-in lasts only until
            Driftlantern closes ({client.storageWarning}).
          </p>
        )}
        {errorMessage !== '' && (
          <div className={`cloud-message ${statusClass(errorMessage)}`} role="status">
            {errorMessage}
          </div>
        )}
      </div>
    </aside>
  );
}
