// The primary components this build is made of, with their licences as their packages
// declare them (package.json for the web parts, the Debian copyright files for GTK and
// WebKitGTK).
export const LICENSE_LINES: readonly string[] = [
  'React — MIT',
  'Monaco Editor — MIT',
  'Mermaid — MIT',
  'D2 (@terrastruct/d2 web build) — MPL-2.0',
  'GTK 3 — LGPL-2.1-or-later',
  'WebKitGTK — BSD-2-Clause / LGPL-2.1-or-later',
];

export function LicensesTab() {
  return (
    <section className="settings-section settings-licenses">
      <h3>Open-source components</h3>
      <p className="settings-note">
        Driftlantern Desktop is built with these primary open-source components.
      </p>
      <ul>
        {LICENSE_LINES.map((line) => (
          <li key={line}>{line}</li>
        ))}
      </ul>
      <h3>Driftlantern Desktop</h3>
      <p className="settings-note">Version 0.2.5 · Local-first AI Diagram</p>
    </section>
  );
}
