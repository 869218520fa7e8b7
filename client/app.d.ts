// Types the router shares with the client's code.

declare global {
  namespace App {
    interface Error {
      message: string;
    }
  }
}

export {};
