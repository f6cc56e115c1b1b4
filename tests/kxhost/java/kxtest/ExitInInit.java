package kxtest;

/** Ends the JVM from its static initializer; a shutdown hook writes last. */
public final class ExitInInit {
  // A class of its own: a lambda here would wait for this class's initialisation.
  private static final class Hook extends Thread {
    @Override
    public void run() {
      System.err.println("hook on stderr");
    }
  }

  static {
    Runtime.getRuntime().addShutdownHook(new Hook());
    System.exit(3);
  }

  public static void main(String[] args) {}
}
