// The one cloud client of the interface, created on first use with the build's settings.
import { CloudClient } from './cloudClient';
import { loadCloudConfig } from './config';

let shared: CloudClient | null = null;

export function sharedCloudClient(): CloudClient {
  shared ??= new CloudClient({ config: loadCloudConfig() });
  return shared;
}
