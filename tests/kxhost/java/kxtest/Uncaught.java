package kxtest;

/** Installs a default uncaught-exception handler, then lets main throw. */
public final class Uncaught {
  public static void main(String[] args) {
    Thread.setDefaultUncaughtExceptionHandler(
        (thread, e) -> System.out.println("handler saw " + e.getMessage() + " on " + thread.getName()));
    throw new IllegalStateException("left main");
  }
}
