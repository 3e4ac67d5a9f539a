export * from './transport';
export * from './events';
export * from './commands';
export * from './dialogs';
export * from './deepLinks';
export * from './opener';
export * from './app';
