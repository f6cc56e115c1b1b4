package kxtest;

/** Ends the JVM from its static initializer; a shutdown hook writes last. */
public final class ExitInInit {
  static {
    Runtime.getRuntime().addShutdownHook(new Thread(() -> System.err.println("hook on stderr")));
    System.exit(3);
  }

  public static void main(String[] args) {}
}
