// Installs the host's event entry point before anything renders, so no host event finds the
// page without its receiver, then mounts the interface into "root".
import './host/events';
import { createRoot } from 'react-dom/client';
import { App } from './App';

const root = document.getElementById('root');
if (root) createRoot(root).render(<App />);
