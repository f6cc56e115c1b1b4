package kxtest;

/**
 * Leaves work behind when main returns: a non-daemon thread that prints a
 * late line, and a shutdown hook that prints last. With "throw" main then
 * throws.
 */
public final class Afterwards {
  public static void main(String[] args) throws Exception {
    Runtime.getRuntime().addShutdownHook(new Thread(() -> System.out.println("hook line")));
    Thread late = new Thread(() -> {
      try {
        Thread.sleep(300);
      } catch (InterruptedException e) {
        return;
      }
      System.out.println("late line");
    });
    late.start();
    System.out.println("main returns");
    if (args.length > 0 && args[0].equals("throw")) throw new IllegalStateException("after start");
  }
}
