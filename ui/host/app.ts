// Read-only application queries.
import { invoke } from './commands';

export const getVersion = () => invoke<string>('app:version');
export const getIdentifier = () => invoke<string>('app:identifier');
