// Placeholder until the workspace lands: proves the interface mounts into "root".
export function App() {
  return (
    <main className="app theme-system">
      <p>Driftlantern Desktop</p>
    </main>
  );
}
