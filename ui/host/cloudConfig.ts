// Cloud endpoints the host hands over in automation mode (the page cannot read the environment).
import { invoke } from './commands';

export interface CloudConfigOverrides {
  apiBaseUrl?: string;
  authUrl?: string;
  publishableKey?: string;
}

export const getCloudConfigOverrides = () =>
  invoke<CloudConfigOverrides | null>('app:cloud-config');
